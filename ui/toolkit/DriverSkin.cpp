#include "ui/toolkit/DriverSkin.h"

namespace ambiro
{

void DriverSkin::updateAllViewTexts (ViewMap& views)
{
    for (auto& [id, view] : views)
        if (view != nullptr)
            view->updateLocalisedTexts();
}

} // namespace ambiro
