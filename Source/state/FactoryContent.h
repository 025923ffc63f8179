#pragma once

#include "FactoryPresetsManager.h"

// Registers the embedded factory sounds ("*.vlms") with `sounds` and the factory
// kits ("*.vlp") with `kits`, each in its fixed order.
void registerFactoryContent (nvks::FactoryPresetsManager& sounds, nvks::FactoryPresetsManager& kits);
