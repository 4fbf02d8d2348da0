#include "buyers/BuyerSheet.h"

#include "buyers/BuyerEntry.h"
#include "store/BuyerCodes.h"
#include "store/NameRules.h"

#include <QHash>
#include <QSet>

namespace BuyerSheet {

namespace {

struct Names {
    Field field;
    QString label;
    QStringList variants; // compared after normalising
};

const QList<Names>& names()
{
    static const QList<Names> all = {
        {Field::WangWang, QStringLiteral("旺旺名"),
         {QStringLiteral("旺旺"), QStringLiteral("旺旺号"), QStringLiteral("旺旺账号"), QStringLiteral("wangwang"),
          QStringLiteral("淘宝账号"), QStringLiteral("买家旺旺")}},
        {Field::WeiXin, QStringLiteral("微信号"),
         {QStringLiteral("微信"), QStringLiteral("weixin"), QStringLiteral("wechat"), QStringLiteral("买家微信")}},
        {Field::XinYu, QStringLiteral("信誉"), {QStringLiteral("信誉等级"), QStringLiteral("xinyu"), QStringLiteral("信用")}},
        {Field::Owner, QStringLiteral("归属微信"),
         {QStringLiteral("归属"), QStringLiteral("所属微信"), QStringLiteral("weixinid")}},
        {Field::AnQuan, QStringLiteral("安全等级"), {QStringLiteral("安全"), QStringLiteral("anquan")}},
        {Field::XingMing, QStringLiteral("姓名"),
         {QStringLiteral("名字"), QStringLiteral("收货人"), QStringLiteral("xingming")}},
        {Field::XingBie, QStringLiteral("性别"), {QStringLiteral("xingbie")}},
        {Field::NianLing, QStringLiteral("年龄"), {QStringLiteral("nianling")}},
        {Field::ShouJi, QStringLiteral("手机号"),
         {QStringLiteral("手机"), QStringLiteral("手机号码"), QStringLiteral("电话"), QStringLiteral("联系电话"),
          QStringLiteral("shouji")}},
        {Field::Sheng, QStringLiteral("省"), {QStringLiteral("省份"), QStringLiteral("sheng")}},
        {Field::Shi, QStringLiteral("市"), {QStringLiteral("城市"), QStringLiteral("shi")}},
        {Field::Qu, QStringLiteral("区/县"),
         {QStringLiteral("区"), QStringLiteral("县"), QStringLiteral("区县"), QStringLiteral("qu")}},
        {Field::XiangXi, QStringLiteral("详细地址"),
         {QStringLiteral("地址"), QStringLiteral("收货地址"), QStringLiteral("街道地址"), QStringLiteral("xiangxi")}},
        {Field::BeiZhu, QStringLiteral("备注信息"), {QStringLiteral("备注"), QStringLiteral("beizhu")}},
    };
    return all;
}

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
    static const QList<Field> all = [] {
        QList<Field> f;
        for (const Names& n : names())
            f << n.field;
        return f;
    }();
    return all;
}

QString header(Field field)
{
    for (const Names& n : names()) {
        if (n.field == field)
            return n.label;
    }
    return {};
}

std::optional<Field> fieldOf(const QString& text)
{
    static const QHash<QString, Field> known = [] {
        QHash<QString, Field> map;
        for (const Names& n : names()) {
            map.insert(normalised(n.label), n.field);
            for (const QString& v : n.variants)
                map.insert(normalised(v), n.field);
        }
        return map;
    }();
    const auto it = known.constFind(normalised(text));
    return it == known.constEnd() ? std::nullopt : std::optional<Field>(*it);
}

Mapping guessMapping(const QStringList& headerRow)
{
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
    wangWangs.reserve(pool.size() + rows.size());
    for (const CYuTang& buyer : pool)
        wangWangs.insert(NameRules::compared(buyer.WangWang.str()));
    const QStringList credits = BuyerCodes::creditNames();
    const QStringList safeties = BuyerCodes::safetyTexts();
    const QStringList genders = BuyerCodes::genderTexts();

    for (qsizetype r = 1; r < rows.size(); ++r) {
        const SheetFile::Row& row = rows[r];
        const int rowNumber = row.number();
        if (!row.problem().isEmpty()) {
            prepared.refused << RowNote{rowNumber, row.problem()};
            continue;
        }
        bool blank = true;
        QHash<int, QString> value;
        row.forEachCell([&](int column, QStringView cell) {
            blank = blank && cell.trimmed().isEmpty();
            if (column < mapping.size() && mapping[column])
                value.insert(int(*mapping[column]), cell.toString());
        });
        if (blank)
            continue;
        const auto text = [&](Field f) { return value.value(int(f)); };

        BuyerEntry::Texts texts{text(Field::WangWang), text(Field::WeiXin), text(Field::XingMing),
                                text(Field::ShouJi),   text(Field::Sheng),  text(Field::Shi),
                                text(Field::Qu),       text(Field::XiangXi), text(Field::BeiZhu)};
        if (BuyerEntry::isBlankWangWang(texts.WangWang)) {
            prepared.refused << RowNote{rowNumber, BuyerEntry::kNoWangWangMessage};
            continue;
        }
        BuyerEntry::Codes codes;
        QStringList problems;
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
        if (!ownerText.isEmpty()) {
            // By account name, as the dialog's list chooses; else by the account's id.
            const auto byName = std::find_if(accounts.cbegin(), accounts.cend(),
                                             [&](const CGuiShuWeiXin& a) { return a.WeiXin.str() == ownerText; });
            bool number = false;
            const int id = ownerText.toInt(&number);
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
        const QStringList cut = BuyerEntry::cutOverLong(texts);
        if (BuyerEntry::isDuplicateAmong(wangWangs, texts.WangWang, texts.WeiXin)) {
            prepared.duplicates << RowNote{rowNumber, BuyerEntry::kDuplicateMessage};
            continue;
        }
        codes.XinYu = *credit;
        codes.AnQuan = *safety;
        codes.XingBie = *gender;
        codes.NianLing = *age;
        if (!cut.isEmpty())
            prepared.cuts << RowNote{rowNumber, cut.join(QStringLiteral("；"))};
        wangWangs.insert(NameRules::compared(texts.WangWang));
        prepared.buyers << BuyerEntry::buyerRecord(texts, codes, owner);
        prepared.rowOf << rowNumber;
    }
    return prepared;
}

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
    return {b.WangWang.str(),
            b.WeiXin.str(),
            coded(BuyerCodes::creditName(b.XinYu), b.XinYu),
            BuyerCodes::ownerName(b, accounts),
            b.AnQuan,
            b.XingMing.str(),
            coded(BuyerCodes::genderText(b.XingBie), b.XingBie),
            b.NianLing,
            b.ShouJi.str(),
            b.Sheng.str(),
            b.Shi.str(),
            b.Qu.str(),
            b.XiangXi.str(),
            b.BeiZhu.str()};
}

} // namespace BuyerSheet
