#pragma once

#include <QCoroTask>
#include <QString>

// Whether the subscription's content changed since the last sync: the SHA-256 of the
// snapshot's bytes against the stored one. A new comparator serves each sync.
class Base64HashComparator {
public:
    // The Base64 text of the file's bytes. Throws std::runtime_error "File not found at the
    // given path." for a missing file and "Error reading file: ..." when reading fails.
    QString readFileAsBase64(const QString &path) const;
    // The lower-case hexadecimal SHA-256 of the bytes the Base64 text decodes to.
    QString computeBase64Hash(const QString &base64) const;
    // The SHA-256 of the file's bytes, as computeBase64Hash(readFileAsBase64(path)) gives it,
    // read in slices between which the event loop runs; throws as readFileAsBase64.
    QCoro::Task<QString> computeBase64HashByPath(QString path) const;
    // Changed: either hash is empty, or they differ.
    static bool compareWithCachedHash(const QString &newHash, const QString &cachedHash);
};
