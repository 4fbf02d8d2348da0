#include "buyers/AddressImport.h"

#include <array>

namespace AddressImport {

namespace {

// Takes the text before the first comma off the front of rest, with the comma. A missing
// comma or an empty segment leaves rest as it was.
std::optional<QString> takeSegment(QString& rest)
{
    const qsizetype comma = rest.indexOf(u',');
    if (comma <= 0)
        return std::nullopt;
    QString segment = rest.left(comma);
    rest.remove(0, comma + 1);
    return segment;
}

// Fills province, city and district from the parts before the first three spaces and the
// street address from what is left. An address without a further space gives an empty
// part and keeps its rest whole, so that it all lands in the street address.
void splitAddress(QString rest, Result& result)
{
    for (std::optional<QString>* part : {&result.Sheng, &result.Shi, &result.Qu}) {
        const qsizetype space = rest.indexOf(u' ');
        if (space == 0) {
            result.message = Message::Split;
            return;
        }
        if (space < 0) {
            *part = QString();
            continue;
        }
        *part = rest.left(space);
        rest.remove(0, space + 1);
    }
    result.XiangXi = rest;
}

} // namespace

Result importLine(const QString& line)
{
    QString rest = line;
    rest.replace(u'，', u',');
    std::array<QString, 3> segments;
    for (QString& segment : segments) {
        std::optional<QString> taken = takeSegment(rest);
        if (!taken) {
            Result malformed;
            malformed.message = Message::Format;
            return malformed;
        }
        segment = *taken;
    }
    Result result;
    result.XingMing = segments[0];
    result.ShouJi = segments[1];
    splitAddress(segments[2], result);
    return result;
}

} // namespace AddressImport
