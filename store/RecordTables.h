#pragma once

#include "store/Records.h"
#include "store/SqlText.h"
#include "store/StoredText.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>
#include <vector>

// Whether an update of a record writes the field's column. What a record belongs to or is
// known by stays: a buyer keeps its WangWang, a task its buyer, an item its shop.
enum class Update { Writes, Keeps };

// How each record class maps onto its table: the column of each field, how a field is
// bound and read, and the id column. The fields are in the order of the table's columns,
// which a new table is created with.
template <typename Record>
struct FieldMap {
    QString column;
    Update update;
    QVariant (*bind)(const Record&);
    void (*read)(Record&, const QVariant&);
    // Direct setters for a loader that reads the database's own values: setInt for an
    // integer field, setText (with the field's maxLength) for a text field; the other null.
    void (*setInt)(Record&, qint32) = nullptr;
    void (*setText)(Record&, QString&&) = nullptr;
    qsizetype maxLength = 0;
    // Direct getters for a writer that keeps the values as they are, the same way round.
    qint32 (*getInt)(const Record&) = nullptr;
    const QString& (*getText)(const Record&) = nullptr;
};

template <typename Record>
struct RecordTable {
    QString table;
    QString idColumn;
    std::vector<FieldMap<Record>> fields; // every column but SortId, the id first

    const FieldMap<Record>& field(const QString& column) const;
    qint32 id(const Record& record) const;
    // The columns an insert supplies: the owner's SortId and every field but the id, which
    // the database assigns.
    QStringList insertColumns() const;
    // A record's values for insertColumns(), appended to values.
    void appendInsertValues(const Record& record, qint32 sortId, QVariantList& values) const;
    // The fields an update writes.
    std::vector<const FieldMap<Record>*> updatedFields() const;
    // Every field's column, comma separated, as a SELECT names them.
    QString columnList() const;
    // The same for a statement read through Qt: texts as their bytes (StoredText).
    QString columnList(Backend backend) const;
};

template <typename Record>
const RecordTable<Record>& recordTable();
template <>
const RecordTable<CDianPu>& recordTable();
template <>
const RecordTable<CHuoHao>& recordTable();
template <>
const RecordTable<CGuanJianZi>& recordTable();
template <>
const RecordTable<CGuiShuWeiXin>& recordTable();
template <>
const RecordTable<CYuTang>& recordTable();
template <>
const RecordTable<CRenWu>& recordTable();
template <>
const RecordTable<CFenZu>& recordTable();
template <>
const RecordTable<CDuanYu>& recordTable();

// Whether two records hold the same value in every field.
template <typename Record>
bool sameFields(const Record& a, const Record& b);

namespace RecordFields {

template <typename T>
struct MemberOf;
template <typename R, typename F>
struct MemberOf<F R::*> {
    using Record = R;
    using Field = F;
};

// The field at Member, bound as an integer or a text parameter after its type.
template <auto Member>
FieldMap<typename MemberOf<decltype(Member)>::Record> field(const char* column, Update update = Update::Writes)
{
    using Record = typename MemberOf<decltype(Member)>::Record;
    using Field = typename MemberOf<decltype(Member)>::Field;
    if constexpr (std::is_same_v<Field, qint32>) {
        return {QString::fromLatin1(column),
                update,
                [](const Record& r) { return QVariant(r.*Member); },
                [](Record& r, const QVariant& v) { r.*Member = v.toInt(); },
                [](Record& r, qint32 v) { r.*Member = v; },
                nullptr,
                0,
                [](const Record& r) { return r.*Member; }};
    } else {
        return {QString::fromLatin1(column),
                update,
                [](const Record& r) { return sqlText(r.*Member); },
                [](Record& r, const QVariant& v) { r.*Member = StoredText::read(v); },
                nullptr,
                [](Record& r, QString&& v) { r.*Member = std::move(v); },
                Field::maxLength,
                nullptr,
                [](const Record& r) -> const QString& { return (r.*Member).str(); }};
    }
}

} // namespace RecordFields

template <typename Record>
const FieldMap<Record>& RecordTable<Record>::field(const QString& column) const
{
    for (const FieldMap<Record>& f : fields) {
        if (f.column == column)
            return f;
    }
    Q_UNREACHABLE();
}

template <typename Record>
qint32 RecordTable<Record>::id(const Record& record) const
{
    return field(idColumn).bind(record).toInt();
}

template <typename Record>
bool sameFields(const Record& a, const Record& b)
{
    for (const FieldMap<Record>& f : recordTable<Record>().fields) {
        if (f.bind(a) != f.bind(b))
            return false;
    }
    return true;
}

template <typename Record>
QStringList RecordTable<Record>::insertColumns() const
{
    QStringList columns{QStringLiteral("SortId")};
    for (const FieldMap<Record>& f : fields) {
        if (f.column != idColumn)
            columns << f.column;
    }
    return columns;
}

template <typename Record>
void RecordTable<Record>::appendInsertValues(const Record& record, qint32 sortId, QVariantList& values) const
{
    values << sortId;
    for (const FieldMap<Record>& f : fields) {
        if (f.column != idColumn)
            values << f.bind(record);
    }
}

template <typename Record>
std::vector<const FieldMap<Record>*> RecordTable<Record>::updatedFields() const
{
    std::vector<const FieldMap<Record>*> written;
    for (const FieldMap<Record>& f : fields) {
        if (f.column != idColumn && f.update == Update::Writes)
            written.push_back(&f);
    }
    return written;
}

template <typename Record>
QString RecordTable<Record>::columnList() const
{
    QStringList columns;
    for (const FieldMap<Record>& f : fields)
        columns << f.column;
    return columns.join(QStringLiteral(", "));
}

template <typename Record>
QString RecordTable<Record>::columnList(Backend backend) const
{
    QStringList columns;
    for (const FieldMap<Record>& f : fields)
        columns << (f.setText ? StoredText::asBytes(backend, f.column) : f.column);
    return columns.join(QStringLiteral(", "));
}
