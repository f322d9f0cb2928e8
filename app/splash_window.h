#pragma once
#include <QWidget>

class QLabel;

// The picture shown while the program opens its data.
class TForm21 : public QWidget {
    Q_OBJECT
public:
    explicit TForm21(QWidget *parent = nullptr);
    QLabel *Image1;
};
