/*
 * Treats the settings file as a list of lines. Reading and writing both load all lines and let one
 * search find the section and key; writing then changes or inserts a single line and saves the
 * whole list through a temporary file. Nothing is cached between calls, so each one sees the file
 * as it is on disk at that moment.
 */
#include "platform/ProfileFile.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

bool isSectionLine(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Splits at the first equals sign, so "Name = a=b" gives a=b for Name. Spaces around the value are
// dropped.
bool isKeyLine(const QString& line, const QString& key, QString* value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *value = line.mid(eq + 1).trimmed();
    return true;
}

struct KeyPosition {
    qsizetype sectionLine = -1; // index of the [section] line, -1 when absent
    qsizetype keyLine = -1;     // index of the key line within it, -1 when absent
    qsizetype sectionEnd = -1;  // index just past the section's last non-blank line
    QString value;
};

// Only the first section of that name is searched, up to the next section line, and of repeated
// keys the first counts.
KeyPosition locate(const QStringList& lines, const QString& section, const QString& key)
{
    KeyPosition pos;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines[i], &name)) {
            if (inSection)
                break;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                pos.sectionLine = i;
                pos.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move the end: in "[a]", "x=1", "", "[b]" it stays 2, so a new key of
        // a lands right below x=1 and the blank line still separates the sections.
        if (!lines[i].trimmed().isEmpty())
            pos.sectionEnd = i + 1;
        QString value;
        if (pos.keyLine < 0 && isKeyLine(lines[i], key, &value)) {
            pos.keyLine = i;
            pos.value = value;
        }
    }
    return pos;
}

} // namespace

ProfileFile::ProfileFile(QString path)
    : m_path(std::move(path))
{
}

QString ProfileFile::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Quorvane/Config.ini"));
}

std::optional<QStringList> ProfileFile::readLines() const
{
    QFile file(m_path);
    // A missing file is an empty list, which write may fill; nullopt means a file whose content is
    // unknown, which write must not replace.
    if (!file.exists())
        return QStringList();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last piece. write adds that break again, so keeping the
    // piece would grow the file by a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ProfileFile::read(const QString& section, const QString& key, const QString& fallback) const
{
    const std::optional<QStringList> lines = readLines();
    if (!lines)
        return fallback;
    const KeyPosition pos = locate(*lines, section, key);
    return pos.keyLine >= 0 ? pos.value : fallback;
}

bool ProfileFile::write(const QString& section, const QString& key, const QString& value)
{
    // The part behind a line break would become a line of its own and could pass for another key
    // or section.
    if (value.contains(u'\n') || value.contains(u'\r'))
        return false;
    std::optional<QStringList> lines = readLines();
    if (!lines)
        return false;

    const QString keyLine = key + u'=' + value;
    const KeyPosition pos = locate(*lines, section, key);
    if (pos.keyLine >= 0) {
        (*lines)[pos.keyLine] = keyLine;
    } else if (pos.sectionLine >= 0) {
        lines->insert(pos.sectionEnd, keyLine);
    } else {
        lines->append(u'[' + section + u']');
        lines->append(keyLine);
    }

    if (!PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    // A folder that refuses new files may still allow rewriting the file itself.
    file.setDirectWriteFallback(true);
    // The remembered login, protected password and all, is for its owner's eyes only.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.write((lines->join(u'\n') + u'\n').toUtf8());
    // Reports a failed write as well, so the result of write needs no check of its own.
    return file.commit();
}
