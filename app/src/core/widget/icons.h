/*
 * Gives views each icon as a one-character string, to be drawn with the font that fontFamily()
 * loads. The strings and the font belong together: the characters lie in Unicode's private use
 * area, where another font shows a missing-glyph box or something unrelated. The object has no
 * changing state, so its properties are constant and need no notify signals.
 */
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The Material Icons font, compiled into the app, and the code points the views use:
//   Label { font.family: Icons.fontFamily; text: Icons.language }
class Icons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString arrowBack MEMBER arrowBack CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QString globe MEMBER globe CONSTANT)
    Q_PROPERTY(QString tip MEMBER tip CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)
    Q_PROPERTY(QString checkCircle MEMBER checkCircle CONSTANT)
    Q_PROPERTY(QString sort MEMBER sort CONSTANT)
    Q_PROPERTY(QString bolt MEMBER bolt CONSTANT)
    Q_PROPERTY(QString arrowForward MEMBER arrowForward CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString lock MEMBER lock CONSTANT)
    Q_PROPERTY(QString visibility MEMBER visibility CONSTANT)
    Q_PROPERTY(QString visibilityOff MEMBER visibilityOff CONSTANT)
    Q_PROPERTY(QString errorOutline MEMBER errorOutline CONSTANT)
    Q_PROPERTY(QString chat MEMBER chat CONSTANT)
    Q_PROPERTY(QString info MEMBER info CONSTANT)
    Q_PROPERTY(QString contentCopy MEMBER contentCopy CONSTANT)
    Q_PROPERTY(QString add MEMBER add CONSTANT)
    Q_PROPERTY(QString chevronLeft MEMBER chevronLeft CONSTANT)
    Q_PROPERTY(QString chevronRight MEMBER chevronRight CONSTANT)
    Q_PROPERTY(QString people MEMBER people CONSTANT)
    Q_PROPERTY(QString pieChart MEMBER pieChart CONSTANT)
    Q_PROPERTY(QString hourglassEmpty MEMBER hourglassEmpty CONSTANT)
    Q_PROPERTY(QString accountBalanceWallet MEMBER accountBalanceWallet CONSTANT)
    Q_PROPERTY(QString payments MEMBER payments CONSTANT)
    Q_PROPERTY(QString swapHoriz MEMBER swapHoriz CONSTANT)
    Q_PROPERTY(QString logout MEMBER logout CONSTANT)
    Q_PROPERTY(QString systemUpdate MEMBER systemUpdate CONSTANT)
    Q_PROPERTY(QString router MEMBER router CONSTANT)
    Q_PROPERTY(QString power MEMBER power CONSTANT)
    Q_PROPERTY(QString lockOutline MEMBER lockOutline CONSTANT)
public:
    // The default argument makes this class default-constructible, which the toast and failure
    // singletons avoid on purpose. Here it does no harm: nothing has to be shared with the
    // container, and one instance is as good as another.
    explicit Icons(QObject *parent = nullptr);
    // Returns a new object without a parent; the QML engine takes ownership of it.
    static Icons *create(QQmlEngine *, QJSEngine *);

    // The family name of the loaded font; empty when it could not be loaded.
    static QString fontFamily();

    // A new icon needs two entries: a member here and a Q_PROPERTY above, without which QML reads
    // undefined. CONSTANT must stay on the property, because moc otherwise generates a write to
    // the member, which does not compile for a const one. QChar holds a single UTF-16 unit, so
    // this form only works for code points up to 0xffff; all of those below fit.
    const QString arrowBack = QChar(0xe5c4);
    const QString language = QChar(0xe894);
    const QString globe = QChar(0xe80b);
    const QString tip = QChar(0xe90f);  // lightbulb outline
    const QString help = QChar(0xe8fd);
    const QString checkCircle = QChar(0xe86c);
    const QString sort = QChar(0xe164);
    const QString bolt = QChar(0xea0b);
    const QString arrowForward = QChar(0xe5c8);
    const QString email = QChar(0xe0be);
    const QString lock = QChar(0xe897);
    const QString visibility = QChar(0xe8f4);
    const QString visibilityOff = QChar(0xe8f5);
    const QString errorOutline = QChar(0xe001);
    const QString chat = QChar(0xe0b7);
    const QString info = QChar(0xe88e);
    const QString contentCopy = QChar(0xe14d);
    const QString add = QChar(0xe145);
    const QString chevronLeft = QChar(0xe5cb);
    const QString chevronRight = QChar(0xe5cc);
    const QString people = QChar(0xe7fb);
    const QString pieChart = QChar(0xe6c4);
    const QString hourglassEmpty = QChar(0xe88b);
    const QString accountBalanceWallet = QChar(0xe850);
    const QString payments = QChar(0xef63);
    const QString swapHoriz = QChar(0xe8d4);
    const QString logout = QChar(0xe879);  // exit to app
    const QString systemUpdate = QChar(0xe62a);
    const QString router = QChar(0xe328);
    const QString power = QChar(0xe8ac);  // power settings
    // A glyph of its own, not a style of lock (0xe897), so a view that switches between the two
    // must change the text.
    const QString lockOutline = QChar(0xe899);
};
