"""The factory chains: each kit's song, written as the render tool's --chain
takes it: a pattern's letter and how many times it plays in a row.

Every chain follows the plan of the patterns (patterns.py): an intro, usually
the break C, the groove A, its variation B, the fill D before each new
section, and a kit's longer phrase E where it has one. Each lasts 16 to 32
bars. The kits start with Chain OFF, so that the sequencer plays one pattern
until the musician turns the chain on.
"""

CHAINS = {
    "Clicking_Kit": "C*2 A*4 B*4 D E*2 A*3 D",      # E is two bars: 19 bars
    "Digits_Kit": "C*2 A*4 B*4 D E*2 A*3 D",        # E is half a bar: 16
    "Glitch_Kit": "C*2 A*3 E*4 B*3 D A*3 D",        # E is 12 steps, four make three bars: 16
    "Hardcore_Kit": "C*2 A*4 B*4 D E*2 A*4 D",      # 20
    "Industrial_Kit": "C*2 A*4 B*4 D C*2 A*3 D",    # 17
    "Leftfield_Kit": "E*4 A*4 B*4 D C*2 A*3 D",     # the odd 12-step E opens: 18
    "Melodic_Kit": "E A*4 B*4 C*2 D E*2 A*3 D",     # the two-bar tune first and again: 21
    "Nasty_Kit": "C*2 A*4 B*4 D E*2 A*4 D",         # 20
    "Randomized1_Kit": "C*2 A*4 B*4 D A*4 D",       # 16
    "Randomized2_Kit": "C*2 A*4 B*2 D A*4 B*2 D",   # B is two bars: 20
    "Randomized3_Kit": "C*2 A*4 B*4 D C*2 A*3 D",   # 17
    "Technoid_Kit": "C*2 A*4 B*4 D E*2 A*4 B*2 D",  # 22
}
