/*
 * Keeps the bar's position between 0 and the maximum, and reports both to the port after every
 * set, even one that changes nothing.
 */
#include "transfer/progress_bar.h"

#include <algorithm>

namespace carrelo {

void ProgressBar::setMaximum(int maximum) {
    // A negative maximum becomes 0, which also pulls the position down to 0.
    maximum_ = std::max(maximum, 0);
    position_ = std::min(position_, maximum_);
    port_->progressChanged(maximum_, position_);
}

void ProgressBar::setPosition(int position) {
    position_ = std::clamp(position, 0, maximum_);
    port_->progressChanged(maximum_, position_);
}

}  // namespace carrelo
