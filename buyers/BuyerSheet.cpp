/*
 * Translates between spreadsheet rows and buyer records in both directions. For an import,
 * guessMapping() turns the header texts into one optional field per column, and prepare() uses the
 * mapping to sort the rows after the header into buyers to store, duplicates and refusals. For an
 * export, headerRow() and rowOf() write the same fields in the same order. Both directions draw on
 * the BuyerFields descriptions, so labels and order have a single source.
 */
#include "buyers/BuyerSheet.h"

#include "buyers/BuyerEntry.h"
#include "store/BuyerCodes.h"
#include "store/NameRules.h"

#include <QHash>
#include <QSet>

namespace BuyerSheet {

namespace {

// Applied to the known labels as well as to the header being looked up, so both meet in one
// spelling. Spaces go before the colons, or a colon followed by an ideographic space (0x3000)
// would not be at the end: "微信 ：" becomes "微信：" and then "微信". 0xFF1A and 0xFF0F are the
// full-width colon and slash.
QString normalised(QString text)
{
    text = text.trimmed().toLower();
    text.remove(u' ');
    text.remove(QChar(0x3000));
    while (text.endsWith(u':') || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    text.replace(QChar(0xFF0F), u'/');
    return text;
}

// A list column's value: the index of the entry whose text it is, or the number it is,
// when that is an entry; nothing for any other text. An empty cell keeps fallback.
std::optional<qint32> entryOf(const QString& cell, const QStringList& entries, qint32 fallback)
{
    // An empty result means that the cell is wrong, which is different from an empty cell, where
    // the fallback applies. The entry text is tried before the number, so an entry that is itself
    // written as digits is found by its text. In a list of 6 entries "5" is accepted as an index
    // and "6" is not.
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return fallback;
    const qsizetype at = entries.indexOf(text);
    if (at >= 0)
        return qint32(at);
    bool number = false;
    const int value = text.toInt(&number);
    if (number && value >= 0 && value < entries.size())
        return value;
    return std::nullopt;
}

} // namespace

const QList<Field>& fields()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<Field> all = [] {
        QList<Field> f;
        for (const BuyerFields::Description& d : BuyerFields::all())
            f << d.field;
        return f;
    }();
    return all;
}

QString header(Field field)
{
    return BuyerFields::of(field).label;
}

std::optional<Field> fieldOf(const QString& text)
{
    // Built once from labels and variants. Should two fields share a normalised spelling, the one
    // inserted later would win, so variants have to be distinct across fields.
    static const QHash<QString, Field> known = [] {
        QHash<QString, Field> map;
        for (const BuyerFields::Description& d : BuyerFields::all()) {
            map.insert(normalised(d.label), d.field);
            for (const QString& v : d.variants)
                map.insert(normalised(v), d.field);
        }
        return map;
    }();
    const auto it = known.constFind(normalised(text));
    return it == known.constEnd() ? std::nullopt : std::optional<Field>(*it);
}

Mapping guessMapping(const QStringList& headerRow)
{
    // Gets exactly one entry per header cell, also for unknown texts, because prepare() uses the
    // position as the column number. With the headers "旺旺名", "微信", "微信号" the third column gets no
    // field, since the second has already taken it.
    Mapping mapping;
    QSet<int> taken;
    for (const QString& text : headerRow) {
        std::optional<Field> field = fieldOf(text);
        if (field && taken.contains(int(*field)))
            field.reset();
        if (field)
            taken.insert(int(*field));
        mapping << field;
    }
    return mapping;
}

bool mapsWangWang(const Mapping& mapping)
{
    return mapping.contains(std::optional<Field>(Field::WangWang));
}

Prepared prepare(const SheetFile::Rows& rows, const Mapping& mapping, const YuTangList& pool,
                 const WeiXinList& accounts, qint32 ownerOfUnnamed)
{
    Prepared prepared;
    // "录入"'s duplicate test, as a set: the WangWangs of the pool and of the rows kept so far,
    // as the database compares them.
    QSet<QString> wangWangs;
    // Upper bound: each row can add at most one WangWang to those of the pool.
    wangWangs.reserve(pool.size() + rows.size());
    for (const CYuTang& buyer : pool)
        wangWangs.insert(NameRules::compared(buyer.WangWang.str()));
    const QStringList credits = BuyerCodes::creditNames();
    const QStringList safeties = BuyerCodes::safetyTexts();
    const QStringList genders = BuyerCodes::genderTexts();

    // Row 0 is the header, so a sheet with no rows or only a header yields an empty result.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const SheetFile::Row& row = rows[r];
        const int rowNumber = row.number();
        if (!row.problem().isEmpty()) {
            prepared.refused << RowNote{rowNumber, row.problem()};
            continue;
        }
        // Cells of unmapped columns count too. A row with text only in a column that is not
        // imported is not blank, and is refused below for its missing WangWang instead of being
        // skipped.
        bool blank = true;
        QHash<int, QString> value;
        row.forEachCell([&](int column, QStringView cell) {
            blank = blank && cell.trimmed().isEmpty();
            // When two columns are mapped to the same field, the cell visited last replaces the
            // earlier one. Columns past the end of the mapping are ignored.
            if (column < mapping.size() && mapping[column])
                value.insert(int(*mapping[column]), cell.toString());
        });
        if (blank)
            continue;
        // A field without a column, or without a cell in this row, reads as empty text and so
        // takes its default below.
        const auto text = [&](Field f) { return value.value(int(f)); };

        BuyerEntry::Texts texts;
        for (Field f : BuyerFields::texts())
            texts.insert(f, text(f));
        if (BuyerEntry::isBlankWangWang(texts.value(Field::WangWang))) {
            prepared.refused << RowNote{rowNumber, BuyerEntry::kNoWangWangMessage};
            continue;
        }
        BuyerEntry::Codes codes;
        // The problems are collected rather than ending at the first, so one note names all wrong
        // values of the row, joined by "；".
        QStringList problems;
        // The default of a fresh Codes serves as the fallback: an empty credit cell gives the
        // credit that a new record starts with.
        const std::optional<qint32> credit = entryOf(text(Field::XinYu), credits, codes.XinYu);
        if (!credit)
            problems << QStringLiteral("信誉“%1”不是列表中的值").arg(text(Field::XinYu).trimmed());
        const std::optional<qint32> safety = entryOf(text(Field::AnQuan), safeties, codes.AnQuan);
        if (!safety)
            problems << QStringLiteral("安全等级“%1”不是列表中的值").arg(text(Field::AnQuan).trimmed());
        const std::optional<qint32> gender = entryOf(text(Field::XingBie), genders, codes.XingBie);
        if (!gender)
            problems << QStringLiteral("性别“%1”不是列表中的值").arg(text(Field::XingBie).trimmed());
        std::optional<qint32> age = codes.NianLing;
        if (!text(Field::NianLing).trimmed().isEmpty()) {
            age = BuyerEntry::parseAge(text(Field::NianLing));
            if (!age)
                problems << BuyerEntry::kAgeMessage;
        }
        qint32 owner = ownerOfUnnamed;
        const QString ownerText = text(Field::Owner).trimmed();
        // The name goes first: with one account named "12" and another whose id is 12, the cell
        // "12" means the account by that name.
        if (!ownerText.isEmpty()) {
            // By account name, as the dialog's list chooses; else by the account's id.
            const auto byName = std::find_if(accounts.cbegin(), accounts.cend(),
                                             [&](const CGuiShuWeiXin& a) { return a.WeiXin.str() == ownerText; });
            bool number = false;
            const int id = ownerText.toInt(&number);
            // toInt() returns 0 for text that is no number, so without the test of number such a
            // text would match an account with id 0.
            const auto byId = std::find_if(accounts.cbegin(), accounts.cend(),
                                           [&](const CGuiShuWeiXin& a) { return number && a.WeiXinId == id; });
            if (byName != accounts.cend())
                owner = byName->WeiXinId;
            else if (byId != accounts.cend())
                owner = byId->WeiXinId;
            else
                problems << QStringLiteral("归属微信“%1”不存在").arg(ownerText);
        }
        if (!problems.isEmpty()) {
            prepared.refused << RowNote{rowNumber, problems.join(QStringLiteral("；"))};
            continue;
        }
        // Cutting comes before the duplicate test, so that the WangWang is compared in the form it
        // is stored in. The cuts are noted only further down, once the row is known to be kept.
        const QStringList cut = BuyerEntry::cutOverLong(texts);
        if (BuyerEntry::isDuplicateAmong(wangWangs, texts.value(Field::WangWang), texts.value(Field::WeiXin))) {
            prepared.duplicates << RowNote{rowNumber, BuyerEntry::kDuplicateMessage};
            continue;
        }
        // An empty problems list means that each of the four optionals holds a value, so they can
        // be dereferenced.
        codes.XinYu = *credit;
        codes.AnQuan = *safety;
        codes.XingBie = *gender;
        codes.NianLing = *age;
        if (!cut.isEmpty())
            prepared.cuts << RowNote{rowNumber, cut.join(QStringLiteral("；"))};
        // Only the WangWang enters the set, not the WeChat number. Two rows that share just a
        // WeChat number are therefore both kept, while a later row whose WeChat number equals an
        // earlier WangWang is a duplicate.
        wangWangs.insert(NameRules::compared(texts.value(Field::WangWang)));
        prepared.buyers << BuyerEntry::buyerRecord(texts, codes, owner);
        // Grows in step with buyers, so the same index in both lists means the same row.
        prepared.rowOf << rowNumber;
    }
    return prepared;
}

// Follows fields(), which is built from BuyerFields::all(), the list rowOf() walks. The order must
// stay common to both, or exported values would stand under the wrong headers.
QStringList headerRow()
{
    QStringList row;
    for (Field f : fields())
        row << header(f);
    return row;
}

SheetWriter::Row rowOf(const CYuTang& b, const WeiXinList& accounts)
{
    // A code outside its list is written as its number, which imports back to the same code
    // only when it is an entry; the store never holds any other. The safety level and the
    // age are numbers, which a spreadsheet can sum and sort.
    const auto coded = [](const QString& text, qint32 code) { return text.isEmpty() ? QString::number(code) : text; };
    SheetWriter::Row row;
    for (const BuyerFields::Description& d : BuyerFields::all()) {
        if (d.text) {
            row << d.text->get(b);
            continue;
        }
        // Fields with a text accessor are done by now. A new field without one needs its own case
        // here, because reaching Q_UNREACHABLE() is undefined behaviour.
        switch (d.field) {
        case Field::XinYu:
            row << coded(BuyerCodes::creditName(b.XinYu), b.XinYu);
            break;
        case Field::Owner:
            row << BuyerCodes::ownerName(b, accounts);
            break;
        case Field::AnQuan:
            row << b.AnQuan;
            break;
        case Field::XingBie:
            row << coded(BuyerCodes::genderText(b.XingBie), b.XingBie);
            break;
        case Field::NianLing:
            row << b.NianLing;
            break;
        default:
            Q_UNREACHABLE();
        }
    }
    return row;
}

} // namespace BuyerSheet
