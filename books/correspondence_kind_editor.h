#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a correspondence kind's name.
class TfAdd_Vid_Post : public TNameEditor {
    Q_OBJECT
public:
    explicit TfAdd_Vid_Post(QWidget *owner = nullptr);
    QPlainTextEdit *edVid_Post = nameField();
};

// The editor of the running command, empty between commands.
inline kv::app::Slot<TfAdd_Vid_Post> fAdd_Vid_Post;
