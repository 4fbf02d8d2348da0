#pragma once

#include <QStringDecoder>
#include <string_view>
#include <vector>

// Turns the UTF-8 texts a database hands over into UTF-16, one at a time, in a buffer it
// reuses. Every character stays what it is: a leading U+FEFF is part of the text, not a
// byte order mark to drop, and U+FFFE and U+FFFF are not replaced, as the databases' own
// UTF-16 conversions and QString::fromUtf8 would do.
class Utf8Texts {
public:
    // The text, valid until the next call.
    std::u16string_view decode(const char* utf8, qsizetype bytes)
    {
        // The decoder may use all the room it asks for, which is more than the UTF-16 result.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        m_utf16.resize(size_t(decoder.requiredSpace(bytes)));
        auto* begin = reinterpret_cast<QChar*>(m_utf16.data());
        const QChar* end = decoder.appendToBuffer(begin, QByteArrayView(utf8, bytes));
        return {m_utf16.data(), size_t(end - begin)};
    }

private:
    std::vector<char16_t> m_utf16;
};
