#pragma once

#include <QString>
#include <optional>

// The quick import of a pasted delivery line "name,phone,province city district street,
// postcode" into the buyer form. Commas may be ASCII or full-width; the address is split
// at single spaces. Nothing is cut to length here: the form's length rules do that.
namespace AddressImport {

enum class Message {
    None,
    Format, // fewer than three commas, or an empty segment before one of them
    Split,  // the address has an empty part where a space comes first
};

inline const QString kFormatMessage = QStringLiteral("格式不对请参考下方格式，或者手动输入");
// The add-buyer dialog and the buyer pool page word the split failure differently.
inline const QString kDialogSplitMessage = QStringLiteral("拆分地址时出错，请手动输入");
inline const QString kPageSplitMessage = QStringLiteral("拆分地址时出错，请手动输入并且反馈给管理员");

// The fields a line fills, each named after the buyer field it goes into. A field left
// unset keeps whatever the form held before: a malformed line fills none, and a split
// failure fills the name, the phone and the address parts split before it.
struct Result {
    Message message = Message::None;
    std::optional<QString> XingMing;
    std::optional<QString> ShouJi;
    std::optional<QString> Sheng;
    std::optional<QString> Shi;
    std::optional<QString> Qu;
    std::optional<QString> XiangXi;
};

Result importLine(const QString& line);

} // namespace AddressImport
