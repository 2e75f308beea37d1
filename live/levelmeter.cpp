// LevelMeter: the empty 252 x 40 widget the live window's form places in its display.
#include "levelmeter.h"

namespace {

constexpr int kMeterWidth = 252;  // [px], the display's meter cell
constexpr int kMeterHeight = 40;

}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kMeterWidth, kMeterHeight);
}
