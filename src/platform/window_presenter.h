#pragma once
#include <memory>
#include <string>

#include "platform/presenter.h"

namespace kolven::platform {

// The desktop window: the screen scaled by a whole factor, keys from the
// keyboard (type-ahead kept), the bell as a short tone. Returns nullptr and a
// one-line reason in `why` when no window can be opened.
std::unique_ptr<Presenter> openWindowPresenter(int scale, std::string& why);

}  // namespace kolven::platform
