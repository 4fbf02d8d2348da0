#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A settings file of sections in square brackets and key=value lines, read and written
// as UTF-8 text that any other tool can read. Section and key names match without regard
// to letter case. Writes replace the file atomically and leave every other line as it was.
class ProfileFile {
public:
    explicit ProfileFile(QString path);

    // The value of key in section, or fallback when the file, the section or the key is
    // missing, or when the file cannot be read as UTF-8 text.
    QString read(const QString& section, const QString& key, const QString& fallback) const;

    // Sets key in section, creating the file, the section or the key as needed. Returns
    // false, and changes nothing, when the file cannot be written, when its present content
    // is not UTF-8 text (it is never overwritten then), or when the value holds a line break.
    bool write(const QString& section, const QString& key, const QString& value);

    const QString& path() const { return m_path; }

    // Config.ini in the program's config folder (~/.config/Quorvane), never the working directory.
    static QString defaultPath();

private:
    std::optional<QStringList> readLines() const;

    QString m_path;
};
