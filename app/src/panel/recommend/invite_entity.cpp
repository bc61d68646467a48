/*
 * Maps the invitation overview and the commission records to and from JSON through field tables.
 * The codes and the figures have their own read, write and text functions, called through the
 * overview's table. Codes and commission records are read strictly, a wrong shape throwing
 * FormatError, while the figures are read leniently and fall back to 0 or to a missing list.
 */
#include "panel/recommend/invite_entity.h"

#include <cmath>

namespace {

void readInviteCodes(UserInviteInfoListEntity &info, const nlohmann::json &object, const char *key) {
    const nlohmann::json *list = json_read::optionalList(object, key);
    if (!list) {
        info.codes.reset();
        return;
    }
    if (!list->is_array())
        throw FormatError(std::string("\"") + key + "\" must be a list");
    // Collected in a local list and moved in at the end, so an element that throws leaves the
    // earlier codes in place.
    QList<UserInviteInfoListEntity::Code> codes;
    for (const nlohmann::json &code : *list) {
        if (!code.is_object())
            throw FormatError(std::string("\"") + key + "\" must be a list of objects");
        codes << json_read::within(key, [&] { return UserInviteInfoListEntity::Code::fromJson(code); });
    }
    info.codes = std::move(codes);
}

// Missing codes become JSON null and an empty list becomes []. The explicit array() keeps them
// apart, since a default-made JSON value is null.
nlohmann::ordered_json writeInviteCodes(const UserInviteInfoListEntity &info) {
    if (!info.codes)
        return {};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &code : *info.codes)
        list.push_back(code.toJson());
    return list;
}

// Missing codes read "null", an empty list "[]".
QString inviteCodesText(const UserInviteInfoListEntity &info) {
    if (!info.codes)
        return QStringLiteral("null");
    QStringList codes;
    for (const auto &code : *info.codes)
        codes << code.toString();
    return u'[' + codes.join(QStringLiteral(", ")) + u']';
}

// One figure: a whole number as it is, a real cut (or, for the pending commission, rounded
// to the fen); anything else, or a number beyond the 64-bit range, reads 0.
qint64 inviteFigure(const nlohmann::json &value, int position) {
    // The parser stores non-negative integers as unsigned, so one above the signed maximum would
    // turn negative in get<qint64>; it reads 0 instead.
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                   ? 0
                   : value.get<qint64>();
    if (!value.is_number_float())
        return 0;
    const double real = value.get<double>();
    // The position decides the rounding: 1250.6 becomes 1251 as the pending commission at position
    // 2, but 1250 as the available one at position 4.
    const double whole = position == UserInviteInfoListEntity::kPending ? std::round(real) : std::trunc(real);
    // The bound lies just under 2^63, about 9.22e18, because casting a larger double to qint64 is
    // undefined. NaN and infinity are dropped here as well.
    if (!std::isfinite(whole) || std::fabs(whole) >= 9.2e18)
        return 0;
    return qint64(whole);
}

// Unlike the codes, a value that is no list does not throw; it only clears the figures, so the
// codes stay usable.
void readInviteStat(UserInviteInfoListEntity &info, const nlohmann::json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        info.stat.reset();
        return;
    }
    QList<qint64> figures;
    figures.reserve(qsizetype(found->size()));
    // The size before appending is the position of the figure being read. An unreadable entry
    // still adds a 0, so later figures keep their places: [3, "x", 500] gives 3, 0, 500.
    for (const nlohmann::json &value : *found)
        figures << inviteFigure(value, int(figures.size()));
    info.stat = std::move(figures);
}

// Keeps a missing list (null) distinct from an empty one ([]), as for the codes.
nlohmann::ordered_json writeInviteStat(const UserInviteInfoListEntity &info) {
    if (!info.stat)
        return {};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (qint64 figure : *info.stat)
        list.push_back(figure);
    return list;
}

QString inviteStatText(const UserInviteInfoListEntity &info) {
    if (!info.stat)
        return QStringLiteral("null");
    QStringList figures;
    for (qint64 figure : *info.stat)
        figures << QString::number(figure);
    return u'[' + figures.join(QStringLiteral(", ")) + u']';
}

}  // namespace

// A missing list, a negative position and one past the end all give 0, so callers need not check
// how many figures the panel sent.
qint64 UserInviteInfoListEntity::statAt(int position) const {
    return stat && position >= 0 && position < stat->size() ? stat->at(position) : 0;
}

const json_record::Table<UserInviteInfoListEntity::Code> &UserInviteInfoListEntity::Code::jsonTable() {
    using C = UserInviteInfoListEntity::Code;
    // Built on the first call and shared by later ones; each row ties a JSON key to its member.
    static const json_record::Table<C> table{
        {"id", "id", &C::id},
        {"user_id", "userId", &C::userId},
        {"code", "code", &C::code},
        {"status", "status", &C::status},
        {"pv", "pv", &C::pv},
        {"created_at", "createdAt", &C::createdAt},
        {"updated_at", "updatedAt", &C::updatedAt},
    };
    return table;
}

const json_record::Table<UserInviteInfoListEntity> &UserInviteInfoListEntity::jsonTable() {
    using U = UserInviteInfoListEntity;
    // Views read the codes through the holder's list model and the figures through its
    // properties: these members have no QML form of their own.
    static const json_record::Table<U> table{
        {"codes", "codes", json_record::Custom<U>{readInviteCodes, writeInviteCodes, inviteCodesText, nullptr}},
        {"stat", "stat", json_record::Custom<U>{readInviteStat, writeInviteStat, inviteStatText, nullptr}},
    };
    return table;
}

// Note that "get_amount" fills the member amount; the other keys differ from their members only in
// spelling style.
const json_record::Table<InviteDetailEntity> &InviteDetailEntity::jsonTable() {
    using D = InviteDetailEntity;
    static const json_record::Table<D> table{
        {"id", "id", &D::id},
        {"email", "email", &D::email},
        {"order_amount", "orderAmount", &D::orderAmount},
        {"get_amount", "amount", &D::amount},
        {"created_at", "createdAt", &D::createdAt},
    };
    return table;
}

// One element that is no object rejects the whole list, while an empty list gives no records.
QList<InviteDetailEntity> inviteDetailFromJson(const nlohmann::json &data) {
    if (!data.is_array())
        throw FormatError("the panel's commission records must be a list");
    QList<InviteDetailEntity> records;
    records.reserve(qsizetype(data.size()));
    for (const nlohmann::json &element : data) {
        if (!element.is_object())
            throw FormatError("the panel's commission records must be a list of objects");
        records << InviteDetailEntity::fromJson(element);
    }
    return records;
}
