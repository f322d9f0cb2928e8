#pragma once
#include "reference_book.h"

#include <optional>

class QLabel;

// The book of standard resolution texts: new, edit and delete, the record navigator,
// and "Выбрать" when the card or the resolution history asks for a text.
class StandardResolutionsBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit StandardResolutionsBook(QWidget *owner = nullptr, bool mdiChild = false);

    // "Количество записей-" and the number of rows.
    QLabel *m_count;
    void updateCount();

public slots:
    void insertRow() override;
    void editRow() override;
    void deleteRows() override;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<StandardResolutionsBook> standardResolutionsBookSlot;

namespace books {
extern const BookDescriptor standardResolutions;
// Opens the book modally with "Выбрать" enabled and frees it afterwards: the text of
// the chosen resolution, nothing when the book was closed without choosing.
std::optional<QString> chooseStandardResolution(QWidget *owner);
} // namespace books
