/*
 * Reads a file as Base64 text or hashes content with SHA-256, so that a sync can tell whether a
 * download differs from the last one. The by-path hash streams the file instead of holding it
 * whole, and its result goes with the stored hash into compareWithCachedHash. A file that cannot
 * be opened or read ends in an exception, never in a hash of partial content.
 */
#include "panel/subscribe/base64_hash_comparator.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

// 1 MiB, the most that is read and hashed between two turns of the event loop.
constexpr qint64 kSlice = qint64(1) << 20;

[[noreturn]] void readFailed(const QFile &file) {
    throw std::runtime_error(QStringLiteral("Error reading file: %1").arg(file.errorString()).toStdString());
}

void open(QFile &file) {
    // A directory is refused here too, with the same message as a missing file.
    if (!QFileInfo(file.fileName()).isFile())
        throw std::runtime_error("File not found at the given path.");
    if (!file.open(QIODevice::ReadOnly))
        readFailed(file);
}

}  // namespace

QString Base64HashComparator::readFileAsBase64(const QString &path) const {
    QFile file(path);
    open(file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        readFailed(file);
    return QString::fromLatin1(bytes.toBase64());
}

QString Base64HashComparator::computeBase64Hash(const QString &base64) const {
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<QString> Base64HashComparator::computeBase64HashByPath(QString path) const {
    QFile file(path);
    open(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray slice = file.read(kSlice);
        if (file.error() != QFileDevice::NoError)
            readFailed(file);
        hash.addData(slice);
        // No turn is taken after the last slice: a file of 2.5 MiB is read in three slices with
        // two turns between them, and one of up to 1 MiB is hashed without a pause.
        if (!file.atEnd())
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // a turn of the event loop
    }
    co_return QString::fromLatin1(hash.result().toHex());
}

bool Base64HashComparator::compareWithCachedHash(const QString &newHash, const QString &cachedHash) {
    return newHash.isEmpty() || cachedHash.isEmpty() || newHash != cachedHash;
}
