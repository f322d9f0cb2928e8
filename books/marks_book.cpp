#include "marks_book.h"

MarksBook::MarksBook(QWidget *owner, bool mdiChild) : ReferenceBook(owner, mdiChild, books::marks, QStringLiteral("Form29"))
{
}
