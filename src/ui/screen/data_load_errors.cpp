#include "ui/screen/data_load_errors.h"

#include "store/screen_time_data_error.h"

namespace kelvra {

kit::DataLoadError* makeDataLoadError(std::exception_ptr error, QObject* parent) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ScreenTimeDataError& store) {
    if (store.kind() == ScreenTimeDataError::Kind::permissionDenied) {
      return kit::DataLoadError::permissionDenied(QString::fromStdString(store.path()), parent);
    }
  } catch (...) {
  }
  return kit::DataLoadError::withMessage(QString::fromStdString(dataLoadErrorMessage(error)), parent);
}

}  // namespace kelvra
