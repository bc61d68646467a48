#pragma once
// Placeholder until the share-link reader lands; replaced on merge.
#include "core/utils/result.h"
#include "features/profile/profile_failure.h"
#include <QString>
namespace LinkParser {
struct ProtocolContent {
    QString content;
    QString name;
};
inline Result<ProtocolContent, ProfileFailure> protocol(const QString &content) {
    return ProtocolContent{content, content.startsWith(QStringLiteral("trojan://")) ? QStringLiteral("Trojan") : QStringLiteral("Unknown")};
}
}  // namespace LinkParser
