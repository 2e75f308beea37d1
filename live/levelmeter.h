// LevelMeter: the segment level meter inside the live window's display ("_LevelMeter", 252 x 40).
// For now an empty widget of that size; the bars, the scale and the 30 ms readout come with it
// later. GUI thread only.
#pragma once

#include <QWidget>

class LevelMeter : public QWidget {
    Q_OBJECT

public:
    explicit LevelMeter(QWidget* parent = nullptr);
};
