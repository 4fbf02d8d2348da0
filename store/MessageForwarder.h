#pragma once

#include "platform/MessageTarget.h"

#include <QList>
#include <array>

// The windows the main window hands change messages on to.
enum class Receiver {
    YuLanYuMiao,   // buyer pool page
    RenWuZhuShou,  // task assistant page
    YuLanRenWu,    // task statistics page
    ADDRenWu,      // task dialog
    ADDYuMiao,     // add-buyer dialog
    ZhuShouRenWu,  // the task assistant's own task dialog
    ADDWeiXin,     // WeChat account dialog
    ADDDianPu,     // shop dialog
    ADDHuoHao,     // item dialog
    ADDGuanJianZi, // keyword dialog
    ZhuShouDuanYu, // the task assistant's phrase dialog
    Count
};

// The main window's forwarding: for each change message, the receivers in their fixed
// order. A receiver whose window does not exist yet is skipped.
class MessageForwarder {
public:
    // The receivers of a message, in order; empty for a message that is not forwarded.
    static const QList<Receiver>& receiversOf(int message);

    void attach(Receiver receiver, MessageTarget* target);
    // Hands the message with both parameters to each attached receiver in order; answers 0.
    qintptr forward(int message, quintptr first, quintptr second) const;

private:
    std::array<MessageTarget*, static_cast<size_t>(Receiver::Count)> m_targets{};
};
