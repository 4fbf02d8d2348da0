/*
 * Builds small .xlsx archives and raw files for tests, and flattens rows that were read back into
 * plain lists. write() fills in the package parts the caller left out and zips them all.
 * worksheet() and sharedStrings() only wrap XML fragments, and their results go into the map given
 * to write(). texts() and numbers() work on the reading side, so one comparison covers a whole
 * sheet.
 */
#include "tests/buyers/SheetWorkbook.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

namespace SheetWorkbook {

namespace {

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

} // namespace

// The map is taken by value because the defaults are inserted into it. Each insert first asks
// value() for the same key, so a part the caller gave is put back unchanged, even an empty or
// malformed one, and only an absent key gets the default text.
void write(const QString& path, QMap<QString, QByteArray> parts)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 parts.value(QStringLiteral("[Content_Types].xml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
    parts.insert(QStringLiteral("_rels/.rels"),
                 parts.value(QStringLiteral("_rels/.rels"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                             "Id=\"rId1\" Type=\"" +
                                 rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    // The defaults form a chain: _rels/.rels points at xl/workbook.xml, whose sheet carries r:id
    // rId1, and rId1 in xl/_rels/workbook.xml.rels leads to worksheets/sheet1.xml. A caller who
    // replaces one link must keep the ids and targets matching the others.
    parts.insert(
        QStringLiteral("xl/workbook.xml"),
        parts.value(QStringLiteral("xl/workbook.xml"),
                    QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + kMain +
                        "\" xmlns:r=\"" + rel +
                        "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 parts.value(QStringLiteral("xl/_rels/workbook.xml.rels"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                             "Id=\"rId1\" Type=\"" +
                                 rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"));
    // ZIP_EXCL makes zip_open fail when the file exists, so an archive from an earlier call has to
    // go first.
    QFile::remove(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    ASSERT_NE(archive, nullptr) << code;
    // libzip reads the sources when it writes the archive, at zip_close.
    QList<QByteArray> kept;
    // QMap iterates in key order, so of the default parts [Content_Types].xml enters the archive
    // first, then _rels/.rels, then those under xl/.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        kept << it.value();
        // The final 0 tells libzip not to free the buffer. The copy in kept shares the bytes and
        // holds them alive, and its data pointer stays the same when the list grows.
        zip_source_t* source = zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        ASSERT_GE(zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

QByteArray worksheet(const QByteArray& rows)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + kMain + "\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// The items are joined in the order given, and that order matters: a cell refers to a shared
// string by its zero-based position.
QByteArray sharedStrings(const QList<QByteArray>& items)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + kMain + "\">";
    for (const QByteArray& item : items)
        xml += item;
    return xml + "</sst>";
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QList<QStringList> texts(const SheetFile::Rows& rows)
{
    QList<QStringList> all;
    for (const SheetFile::Row& row : rows)
        all << row.texts();
    return all;
}

QList<int> numbers(const SheetFile::Rows& rows)
{
    QList<int> all;
    for (const SheetFile::Row& row : rows)
        all << row.number();
    return all;
}

} // namespace SheetWorkbook
