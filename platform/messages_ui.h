#pragma once
// The message backend of the running program: modal Qt dialogs over the active window,
// with Russian button texts. The application installs one at start-up:
//     static kv::platform::WidgetMessages ui; kv::platform::Messages::setBackend(&ui);
#include "platform/messages.h"

namespace kv::platform {

class WidgetMessages final : public MessageBackend {
public:
    void message(Messages::Kind kind, const QString &caption, const QString &text) override;
    Messages::Answer question(Messages::Kind kind, const QString &caption, const QString &text,
                              Messages::Answer defaultAnswer) override;
    bool inputText(const QString &caption, const QString &prompt, QString &text) override;
    QString path(Messages::Kind kind, const QString &caption, const QString &dir, const QString &filter,
                 const QString &defaultSuffix) override;
};

} // namespace kv::platform
