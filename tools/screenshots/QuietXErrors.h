#pragma once

// Lets the program's windows live through harmless X errors.
void ignoreXErrors();
