/*
 * Reads cells back out of an .xlsx file, so that what was written can be compared with what was
 * expected. The file is a zip archive: the first sheet and the style table are unpacked whole,
 * then parsed as XML. The styles become one flag per style index, which a cell looks up through
 * its own style number. An archive that cannot be opened, or a part that is absent, ends in an
 * empty result and not in an error.
 */
#include "tests/support/WorkbookCells.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

QByteArray part(zip_t* archive, const char* name)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    QByteArray bytes;
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, qsizetype(n));
    zip_fclose(file);
    return bytes;
}

// Whether each cell style (by index) shows its number as a date: its number format is one
// of the built-in date formats or a custom one with a year in it.
QList<bool> datedStyles(const QByteArray& styles)
{
    QHash<int, QString> customFormats;
    QList<bool> dated;
    QXmlStreamReader xml(styles);
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt")
            customFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 xml.attributes().value(QLatin1String("formatCode")).toString());
        // Only the xf entries inside cellXfs count: cells index into that list, and the style
        // table can hold xf entries elsewhere that would shift the indexes.
        if (xml.name() == u"cellXfs")
            inCellStyles = xml.isStartElement();
        if (inCellStyles && xml.isStartElement() && xml.name() == u"xf") {
            const int format = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            dated << ((format >= 14 && format <= 22) || customFormats.value(format).contains(u'y'));
        }
    }
    return dated;
}

} // namespace

QHash<QString, WorkbookCell> workbookCells(const QString& path)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {};
    const QByteArray sheet = part(archive, "xl/worksheets/sheet1.xml");
    const QList<bool> dated = datedStyles(part(archive, "xl/styles.xml"));
    zip_close(archive);

    QHash<QString, WorkbookCell> cells;
    QXmlStreamReader xml(sheet);
    QString reference;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"c") {
            reference = xml.attributes().value(QLatin1String("r")).toString();
            const QStringView type = xml.attributes().value(QLatin1String("t"));
            // Entered in the map even when the cell has no value element, so an empty cell differs
            // from an absent one.
            WorkbookCell& cell = cells[reference];
            cell.number = type.isEmpty() || type == u"n";
            cell.dated = dated.value(xml.attributes().value(QLatin1String("s")).toInt());
        } else if (xml.name() == u"v" || xml.name() == u"t") {
            cells[reference].value = xml.readElementText();
        }
    }
    return cells;
}

qint64 workbookDay(int year, int month, int day)
{
    // 1 January 1900 gives 2.
    return QDate(1899, 12, 30).daysTo(QDate(year, month, day));
}
