"""Choke groups of the factory kits: per kit, the parts (by index, C = 0) that
cut each other, and their group. A kit not named here has no groups.

Where a kit's two hats (on E and F) are a short and a long one, the long one
at least four times as long, they are a closed and an open hat: a hit of
either ends the other, as a drummer's foot closing the cymbals does. Kits whose
two hats are about as long as each other, or the same sound panned apart,
keep both ringing.
"""

HATS = {4: 1, 5: 1}

CHOKES = {
    "Clicking_Kit": HATS,     # HAT_Minuscule 18 ms, HAT_Wonky 80 ms
    "Digits_Kit": HATS,       # HAT_Compute 45 ms, HAT_Brushed 180 ms
    "Industrial_Kit": HATS,   # HAT_Buzz 120 ms, HAT_GrungeCymbal 750 ms
    "Randomized1_Kit": HATS,  # HAT_Compute 45 ms, HAT_Metal 200 ms
    "Randomized3_Kit": HATS,  # HAT_Minuscule 18 ms, HAT_Metal 200 ms
    "Technoid_Kit": HATS,     # HAT_Compute 45 ms, HAT_Metal 200 ms
}
