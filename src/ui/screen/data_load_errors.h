#pragma once

#include <QObject>

#include <exception>

#include "ui/kit/error/data_load_error.h"

namespace kelvra {

// What a screen's error view shows for a failed load: the store's refusal to
// open a file becomes the permission prompt naming that file, anything else
// its text (the store's errors with their recovery suggestion).
kit::DataLoadError* makeDataLoadError(std::exception_ptr error, QObject* parent);

}  // namespace kelvra
