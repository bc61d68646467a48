#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Cuts every text (string) of a JSON stream to at most maxBytes of its UTF-8 bytes as the
// stream arrives, so that one very long text does not make the whole reply too large to
// read. A cut never splits a character, an escape or an escaped surrogate pair, so valid JSON
// stays valid; invalid JSON stays invalid for the parser to refuse. Keys are texts too.
class JsonTextClipper {
public:
    explicit JsonTextClipper(qsizetype maxBytes) : m_max(maxBytes) {}

    // Appends what is kept of the next piece of the stream to `out`.
    void feed(QByteArrayView piece, QByteArray &out);
    // Whether a text was cut so far.
    bool clipped() const { return m_clipped; }

private:
    enum class State { outside, text, escape, unicode };

    qsizetype m_max;
    State m_state = State::outside;
    qsizetype m_length = 0;       // bytes kept of the current text
    bool m_cutting = false;       // the rest of the current text is left out
    bool m_pairOpen = false;      // the last escape kept was a high surrogate
    int m_hexLeft = 0;            // hex digits still to come of a \u escape
    char16_t m_unit = 0;          // the \u escape read so far
    QByteArray m_escape;          // the escape being read, kept once whole
    bool m_clipped = false;
};
