#include "Core/Resources/HoToldCauses.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Platform/System/KLog.h"

namespace {

// Garbage data could name endless distinct causes; past this many, causes are no longer kept
// (and so no longer told) to bound memory and the log.
constexpr size_t kMaxToldCauses = 4096;

} // namespace

bool HoToldCauses::first(std::string_view cause) {
    if (causes_.size() >= kMaxToldCauses || causes_.find(cause) != causes_.end())
        return false;
    causes_.emplace(cause);
    return true;
}

bool HoToldCauses::told(std::string_view cause) const {
    return causes_.find(cause) != causes_.end();
}

void HoToldCauses::log(std::string_view text) {
    if (first(text))
        KLog::print("%.*s", int(text.size()), text.data());
}

void HoToldCauses::report(const std::string& file, int line, const std::string& message) {
    log(HoAuthorReport::errorText(file, line, message));
}
