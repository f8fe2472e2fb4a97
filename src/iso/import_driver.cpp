/*
 * Answers every ISO import with a TempFile failure and a fixed message, without reading its
 * inputs.
 */
#include "iso/import_driver.h"

namespace vektrum::iso {

ImportResult ImportIso(const std::string&, const ImportParamTexts&, ImportQuestions&,
                       const ImportOptions&) {
    ImportResult r;
    r.failure = ImportFailure::TempFile;
    r.message = "not built yet";
    return r;
}

}  // namespace vektrum::iso
