"""The factory patterns: what a kit plays when the sequencer starts.

Every kit has the sequencer's shared settings (step rate, swing in %, fill rate,
tempo in BPM) and a list of patterns (name, length in steps, parts). A part is
its index 0..11 and one character per step:

    .  off      x  hit (velocity 100)      X  accented hit (127)
    r  roll     R  accented roll           (a roll plays the part "fill rate" times in the step)

Patterns A to D follow one plan in every kit, so that a musician finds the same
thing behind the same letter: A the main groove, B a variation of it, C a break
or half-time feel, D a fill. E and F, where a kit has them, are longer phrases or
odd lengths. The ruler comments mark the beats ("1...2..." at 1/16, six steps a
beat at 1/16T, three at 1/8T).

The parts play each kit's own sounds (kits.py), so a line is written for the
sound that sits there, not for the slot's usual role.

A pattern may give some of its parts a fourth entry, `row(...)`: a row length
of its own, and for the hits of the line a chance, a condition, a velocity or
a nudge or a morph (one value for every hit, or a dict by step, from 1). That
is where a hat skips some off-beats, a crash plays on the first of four passes, a
roll waits for the Fill switch, a shaker turns in 12 against the bar and ghost
notes play soft. Every kit's B pattern also plays with its sounds B (morphs.py):
its last snare of the bar is the kit's B, and a hat row ramps from A to B.
"""


def row(length=None, chance=None, condition=None, velocity=None, nudge=None, morph=None):
    """A part's row beyond its step line: its own length (1 to 32 steps) and
    values for its hits. Chance in %, 1 to 100; condition "A:B" (B from 2 to
    8, A from 1 to B), "FIRST", "NOT FIRST", "FILL", "NOT FILL", "PREV" or
    "NOT PREV"; velocity 1 to 127 (an accent still plays at 127); nudge -12 to
    +12 twenty-fourths of the step; morph 0 to 100 % (a hit at that morph
    whatever the knob says), or (start, end) for a ramp over the line's hits."""
    return dict(length=length, chance=chance, condition=condition, velocity=velocity, nudge=nudge, morph=morph)


def melody(notes, flags=None):
    """Spreads one melody line over the six music-box parts of Melodic_Kit:
    digit k at a step plays part k. `flags`, as long as `notes`, may give a note
    an accent or a roll ('X', 'r', 'R'); '.' or 'x' plays it plainly."""
    flags = flags or "." * len(notes)
    if len(flags) != len(notes):
        raise ValueError(f"melody {notes!r}: flags {flags!r} differ in length")
    lines = {}
    for step, (note, flag) in enumerate(zip(notes, flags)):
        if note == ".":
            if flag != ".":
                raise ValueError(f"melody {notes!r}: flag {flag!r} on a rest at step {step + 1}")
            continue
        if note not in "012345":
            raise ValueError(f"melody {notes!r}: {note!r} is no music-box part")
        line = lines.setdefault(int(note), ["."] * len(notes))
        line[step] = "x" if flag == "." else flag
    return {part: "".join(line) for part, line in sorted(lines.items())}


PATTERNS = {
    # Micro-house clicks: a soft four-on-the-floor of tiny sounds, swung 16ths.
    # Parts: 0 KICK_Click, 1 PERC_Physical, 2 SNR_Clicking, 3 SNR_Stick,
    # 4 HAT_Minuscule, 5 HAT_Wonky, 6 FX_Frogger, 7 FX_SurfinBird,
    # 8 PERC_GlassTick, 9 PERC_TonalClick, 10 SYNTH_GlitchyViolin, 11 FX_Tale.
    "Clicking_Kit": dict(rate="1/16", swing=57, fill_rate="4", tempo=122, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X...x...x...x...",
                   1: "...x......x.....",
                   2: "....X.......X...",
                   3: "..x.......x...x.",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..x...x...x...x.",
                   8: ".x.....x.x......",
                   9: "......x.....x..x"}),
        # The variation breathes: off-beat hats skip, the stick ghosts, the
        # tonal click answers every other bar.
        ("B", 16, {0: "X...x...x...x...",
                   1: "...x..x...x....x",
                   2: "....X.......X...",
                   3: "..x..x....x..x.x",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..x...x...x...X.",
                   8: ".x.x...x.x...x..",
                   9: "......x.......x.",
                   10: "X.........x....."},
         {2: row(morph={13: 100}),
          3: row(velocity=40),
          4: row(chance={step: 65 for step in range(2, 17, 2)}, morph=(0, 100)),
          9: row(condition="1:2")}),
        ("C", 16, {0: "X.........x.....",
                   2: "........X.......",
                   3: "......x.......x.",
                   4: "x.x.x.x.x.x.x.x.",
                   6: "X...............",
                   9: "...x.....x...x..",
                   11: "........x......."}),
        ("D", 16, {0: "X...x...x...x.x.",
                   2: "....X...x.x.rrRR",
                   3: "r.r.r.r.........",
                   4: "xxXxxxXxrrXxrrRR",
                   8: ".x.r...x.r......",
                   9: "........x.x.xxXX",
                   7: "............X..."}),
        # Two bars: the violin answers itself, the tale closes the phrase.
        ("E", 32, {0: "X...x...x...x..." * 2,
                   1: "...x......x....." * 2,
                   2: "....X.......X..." * 2,
                   3: "..x.......x...x." + "..x..x....x..xrx",
                   4: "xxXxxxXxxxXxxxXx" * 2,
                   5: "..x...x...x...x." * 2,
                   8: ".x.....x.x......" * 2,
                   10: "X.....x........." + "X.........x.....",
                   11: "................" + "............x..."}),
    ]),

    # Broken IDM on a triplet grid: 1/16T, six steps a beat, 24 steps a bar.
    # Parts: 0 KICK_Floor, 1 KICK_Pops, 2 SNR_Rim2, 3 PERC_SickRim,
    # 4 HAT_Compute, 5 HAT_Brushed, 6 PERC_DustSteps, 7 PERC_WaterRim,
    # 8 FX_Quoth, 9 FX_Talkative, 10 and 11 SYNTH_Burn (centre and right).
    "Digits_Kit": dict(rate="1/16T", swing=55, fill_rate="2", tempo=90, patterns=[
        #          1.....2.....3.....4.....
        # The last roll of the hats waits for the Fill switch; the pops come
        # and go, the brushes drag behind.
        ("A", 24, {0: "X.........x.X...........",
                   1: "......................x.",
                   2: "......X...........X.....",
                   3: "....x..........x.....x..",
                   4: "x.x.xxx.x.x.x.x.xxx.x.rx",
                   5: "...x.....x.....x.....x..",
                   6: "..x.....x.....x......x..",
                   10: "X..........x.....x......"},
         {1: row(chance=50),
          4: row(condition={23: "FILL"}),
          5: row(nudge=3)}),
        ("B", 24, {0: "X.........x.X.....x.....",
                   1: "....x...............x.x.",
                   2: "......X...........X.....",
                   3: "..x......x.....x....x..x",
                   4: "x.xrx.x.xrx.x.xrx.x.xrxR",
                   7: "........x.........x.....",
                   9: "X.......................",
                   10: "X..........x.....x......",
                   11: "......x.........x......."},
         {2: row(morph={19: 100}),
          4: row(morph=(0, 100))}),
        # Half time: the snare on 3, the kick pushed late.
        ("C", 24, {0: "X.............x.........",
                   2: "............X...........",
                   4: "x.x.x.x.x.x.x.x.x.x.x.x.",
                   5: "...........x...........x",
                   6: "...x.....x.....x.....x..",
                   8: "X.......................",
                   11: "X........x.............."}),
        ("D", 24, {0: "X.........x.X.....x.x...",
                   1: "..........x.x.x.x.......",
                   2: "......X.....x.x.rrrrRRRR",
                   3: "..x..x..x..x............",
                   4: "xrxrxrxR..x.x.x.........",
                   6: "............x.x.x.x.....",
                   7: "..............x.x.x.x.x."}),
        # Half a bar that keeps turning over: two beats, looped.
        ("E", 12, {0: "X....x...x..",
                   2: "......X....R",
                   4: "x.xx.xx.xx.x",
                   6: "..x.......x.",
                   10: "X.........x."}),
    ]),

    # Stutters: fill rate 6 turns a roll into a buzz, swing 60.
    # Parts: 0 KICK_Plastic2, 1 KICK_Plastic, 2 SNR_Robotic2, 3 SNR_Pinched,
    # 4 HAT_Comb, 5 HAT_Wonky, 6 PERC_Earworm, 7 PERC_ResonantHit,
    # 8 FX_Driller, 9 FX_Frogger, 10 SYNTH_Fmsah, 11 SYNTH_PseudoSequence.
    "Glitch_Kit": dict(rate="1/16", swing=60, fill_rate="6", tempo=108, patterns=[
        #          1...2...3...4...
        # The snare's stutter only with the Fill switch; the comb hat drops
        # hits, the wonky hat comes early.
        ("A", 16, {0: "X......x..x.....",
                   1: "...x.........x..",
                   2: "....X.......X...",
                   3: "......r.........",
                   4: "x.x.xx.xx.x.r.x.",
                   5: "..x.......x....x",
                   7: ".........x......",
                   10: "x..x......x..x.."},
         {3: row(condition="FILL"),
          4: row(chance=75),
          5: row(nudge=-2)}),
        ("B", 16, {0: "X..x...x..x.....",
                   1: "......r.......x.",
                   2: "....X.....r.X...",
                   3: ".r.....x....r..x",
                   4: "xx.xrx.xx.xxr.xR",
                   6: "X...............",
                   10: "x..x......x..x..",
                   11: "........X......."},
         {2: row(morph={13: 100}),
          4: row(morph=(0, 100))}),
        ("C", 16, {0: "X.........x.....",
                   2: "........X.......",
                   4: "x...x.r.x...x.rr",
                   7: "...x.......x....",
                   8: "X...............",
                   11: "X..............."}),
        ("D", 16, {0: "X..x..x..x..x...",
                   1: "..............RR",
                   2: "....R...r.r.rRrR",
                   3: "..r...r...r.x...",
                   4: "rxrxrxrxRRRR....",
                   9: "............X..."}),
        # Three beats against the bar: a 12-step loop that drifts over the 4/4 of a host.
        ("E", 12, {0: "X.....x.x...",
                   2: "...X.......r",
                   3: ".........x..",
                   4: "xrx.xx.rx.xx",
                   6: "X...........",
                   10: "x.....x..x.."}),
    ]),

    # Gabba: a distorted kick on every beat, straight 16ths at 180.
    # Parts: 0 KICK_Max_Out, 1 KICK_Gabba1, 2 SNR_Trash, 3 SNR_Circuits,
    # 4 HAT_GrungeCymbal (the only hat), 5 FX_Radial, 6 PERC_EarHole,
    # 7 PERC_RingTom, 8 FX_Grit, 9 FX_Plongee, 10 SYNTH_Burn, 11 SYNTH_GlassBass.
    "Hardcore_Kit": dict(rate="1/16", swing=50, fill_rate="2", tempo=180, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X...X...X...X...",
                   2: "....x.......x...",
                   4: "..x...x...x...x.",
                   6: "...x.......x....",
                   10: "......x.......x."}),
        # The second kick gallops into the next bar.
        ("B", 16, {0: "X...X...X...X...",
                   1: ".......x......X.",
                   3: "....X.......X..x",
                   4: "..x...x...x...x.",
                   7: "..........x.x...",
                   11: "..x...x...x...x."},
         {3: row(velocity={16: 45}, morph={13: 100}),
          4: row(morph=(0, 100)),
          11: row(chance=80)}),
        ("C", 16, {0: "X.........X.....",
                   2: "........X.......",
                   4: "x...x...x...x...",
                   9: "X...............",
                   10: "X.....x.....x..."}),
        ("D", 16, {0: "X...X...X.X.RRRR",
                   2: "....x...x.x.rrRR",
                   4: "..x...x...x.....",
                   5: "X...............",
                   7: "........x.x.x..."}),
        # Two bars with a hoover riff across the beat; the grit crashes in on
        # the first of every four passes.
        ("E", 32, {0: "X...X...X...X..." * 2,
                   2: "....x.......x..." * 2,
                   4: "..x...x...x...x." * 2,
                   6: "...x.......x...." * 2,
                   8: "X..............." + "." * 16,
                   10: "X.....x.....x..." + "X.....x...x.x..."},
         {8: row(condition="1:4")}),
    ]),

    # Heavy and slow: a deep boom on 1 and 3, a distorted kick pushing, metal.
    # Parts: 0 KICK_Cavern, 1 KICK_Indus, 2 SNR_Crunch2, 3 SNR_Trash,
    # 4 HAT_Buzz, 5 HAT_GrungeCymbal, 6 PERC_AngryGong, 7 PERC_MetalParty,
    # 8 FX_Caution, 9 FX_Gastric, 10 SYNTH_Garage, 11 SYNTH_Jingle.
    "Industrial_Kit": dict(rate="1/16", swing=52, fill_rate="3", tempo=120, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X.......X.......",
                   1: "......x.......x.",
                   2: "....X.......X...",
                   3: "............x...",
                   4: "x.X.x.X.x.X.x.X.",
                   7: "...x.....x......",
                   10: "..x...x...x..xx."},
         {4: row(velocity=70),
          7: row(chance=50)}),
        # Marching: the distorted kick on every beat under a 16th bass.
        ("B", 16, {0: "X...............",
                   1: "X...X...X...X...",
                   2: "....X.......X...",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..............x.",
                   8: "X...............",
                   10: ".xxx.xxx.xxx.xXx"},
         {2: row(morph={13: 100}),
          4: row(morph=(0, 100)),
          8: row(condition="1:4")}),
        ("C", 16, {0: "X.........x.....",
                   2: "........X.......",
                   3: "........x.......",
                   5: "x...x...x...x...",
                   6: "X...............",
                   9: "............x...",
                   11: "......x.......x."}),
        ("D", 16, {0: "X...............",
                   1: "X...X...X.X.XXXX",
                   2: "....X...x.xxrrRR",
                   3: "..x...x...x.x...",
                   4: "xxXxxxXxxrXr....",
                   5: "...............X",
                   7: "........x.r.r.R."}),
    ]),

    # Broken beats with a lazy swing; the long kicks leave room.
    # Parts: 0 KICK_Dust, 1 KICK_Ringing, 2 SNR_Can, 3 SNR_Crushed2,
    # 4 HAT_Conformance, 5 HAT_Copyshop, 6 PERC_Clicker, 7 PERC_TribalDigits,
    # 8 FX_Prehistoire, 9 FX_Radial, 10 SYNTH_GlassBass, 11 SYNTH_TunnelBass.
    "Leftfield_Kit": dict(rate="1/16", swing=58, fill_rate="3", tempo=100, patterns=[
        #          1...2...3...4...
        # Ghost snares, a clicker that comes and goes, the hats' last roll
        # for the Fill switch, and the second kick late.
        ("A", 16, {0: "X.....x...x.....",
                   2: "....X.......X...",
                   3: ".......x.......x",
                   4: "x.xx.xx.x.xx.x.r",
                   5: "..x.......x.....",
                   6: ".x....x....x..x.",
                   11: "X..........x...."},
         {0: row(nudge={7: 3}),
          3: row(velocity=45),
          4: row(condition={16: "FILL"}),
          6: row(chance=60)}),
        ("B", 16, {0: "X.....x...x..x..",
                   1: "..........x.....",
                   2: "....X.......X...",
                   3: "..x....x.x.....x",
                   4: "xrxx.xx.xrxx.x.x",
                   5: "......x.......x.",
                   7: "...x.....x...x..",
                   10: "x..x..x...x....."},
         {2: row(morph={13: 100}),
          4: row(morph=(0, 100))}),
        ("C", 16, {0: "X.........x.....",
                   2: "........X.......",
                   4: "x.x.x.x.x.x.x.x.",
                   6: "...x.......x...x",
                   8: "X...............",
                   11: "X.........x....."}),
        ("D", 16, {0: "X.....x...x.....",
                   2: "....X...r..r.rRR",
                   3: "..r....r..x.x...",
                   4: "rxrx.rxr........",
                   6: "x..x..x..x..x..x",
                   7: "........x.x.xx.x",
                   9: "............X..."}),
        # Three beats: a 12-step loop that turns against the bar.
        ("E", 12, {0: "X.....x.....",
                   1: ".........x..",
                   2: "....X.....x.",
                   4: "x.xx.x.xx.xr",
                   7: "..x.......x.",
                   10: "X.......x..."}),
    ]),

    # One music box over six parts, panned left to right: a line that walks
    # across the stereo field. Each hit picks its own note, so the melody
    # keeps changing while the rhythm stays.
    # Parts: 0-5 SYNTH_MusicBox, 6 and 7 FX_BrokenMarimba, 8 PERC_TornTom,
    # 9 and 10 PERC_TribalDigits (left, right), 11 SYNTH_Bleep.
    "Melodic_Kit": dict(rate="1/16", swing=55, fill_rate="3", tempo=92, patterns=[
        #                   1...2...3...4...
        # The tribal drums: the left hand may skip, the right alternates.
        ("A", 16, {**melody("0.2.4.3.1.2.5.4.", "X..............."),
                   6: "x.....x.....x...",
                   8: "X.......x.x.....",
                   9: "....x.......x...",
                   10: "......x.......x."},
         {9: row(chance=70),
          10: row(condition={7: "1:2", 15: "2:2"})}),
        ("B", 16, {**melody("01.2.34.5.43.2.1", "X.......X......."),
                   6: "x.....x.....x...",
                   7: "...x.......x....",
                   8: "X.......x.x.....",
                   9: "....x.......x...",
                   10: "..x...x...x...xx",
                   11: "...........x...x"},
         {5: row(morph={9: 100}),
          6: row(morph=(0, 100))}),
        # Half time: few notes, ringing out.
        ("C", 16, {**melody("0.......3.....5."),
                   7: "....x.......x...",
                   8: "X...............",
                   10: "........x.......",
                   11: "x.....x....x...."}),
        ("D", 16, {**melody("012345543210....", "X....rr....R...."),
                   6: "............rrrR",
                   8: "X.......x.x.rrRR",
                   9: "....x...r.r.....",
                   10: "..x...x...r.r.R."}),
        # Two bars: a question and its answer.
        ("E", 32, {**melody("0.2.4.5.4.2.3..." + "1.3.5.4.3.1.0...",
                            "X..............." * 2),
                   6: "x.....x.....x..." * 2,
                   7: "..............x." + "..............xx",
                   8: "X.......x.x....." * 2,
                   9: "....x.......x..." * 2,
                   11: "................" + "............x.x."}),
    ]),

    # Dirty and mid-tempo: a lazy swung beat, a bouncing bass, a drunk lead.
    # Parts: 0 KICK_Straight, 1 KICK_Dimensions, 2 SNR_Crushed2, 3 SNR_Crunch2,
    # 4 and 5 HAT_Comb (centre-left, right), 6 PERC_Ghostly, 7 PERC_ToyTom,
    # 8 FX_Caution, 9 FX_ToothDecay, 10 SYNTH_DrunkenStyle, 11 SYNTH_BounceBass.
    "Nasty_Kit": dict(rate="1/16", swing=58, fill_rate="3", tempo=96, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X......x..X..x..",
                   2: "....X.......X...",
                   3: "...............x",
                   4: "x.xxx.x.x.xxx.x.",
                   5: "...x.......x....",
                   11: "X......x..X....."}),
        # The snare drags, the second snare ghosts, the hats roll only with
        # the Fill switch.
        ("B", 16, {0: "X......x..X..x..",
                   1: "...........x....",
                   2: "....X.......X...",
                   3: ".......x.....x..",
                   4: "x.xxx.x.x.xxx.xr",
                   5: "..x.......x.....",
                   6: "........x.......",
                   10: "X.........x.....",
                   11: "X......x..X....x"},
         {2: row(nudge=2, morph={13: 100}),
          3: row(velocity=50),
          4: row(condition={16: "FILL"}, morph=(0, 100)),
          6: row(chance=40)}),
        ("C", 16, {0: "X..........x....",
                   1: "X...............",
                   2: "........X.......",
                   3: "........x.......",
                   4: "x.x.x.x.x.x.x.x.",
                   9: "X...............",
                   11: "X.........x....."}),
        ("D", 16, {0: "X......x..X.....",
                   2: "....X...x..rrrRR",
                   3: "..x..x..r..r....",
                   4: "x.xxr.x.x.xx....",
                   7: "........x.x.x.XX",
                   8: "X..............."}),
        # Two bars: the bass answers, the lead comes in on the second.
        ("E", 32, {0: "X......x..X....." + "X......x..X..x.x",
                   2: "....X.......X..." * 2,
                   3: "...............x" * 2,
                   4: "x.xxx.x.x.xxx.x." * 2,
                   5: "...x.......x...." * 2,
                   10: "................" + "........X.......",
                   11: "X......x..X...x." + "X..x...x..X.x..."}),
    ]),

    # The randomized kits skip hits and vary velocities by themselves, so
    # their lines are fuller than the sound alone would want: every pass
    # through a pattern plays a different subset of it.

    # Technoid sounds, played loosely.
    # Parts: 0 KICK_Future, 1 KICK_Dimensions, 2 SNR_Dirt, 3 SNR_Metal,
    # 4 HAT_Compute, 5 HAT_Metal, 6 PERC_ToyTom, 7 PERC_Reso, 8 FX_Jitter,
    # 9 FX_Sweep2, 10 SYNTH_Acidic, 11 SYNTH_Bleep.
    "Randomized1_Kit": dict(rate="1/16", swing=56, fill_rate="2", tempo=124, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X...x...x...x...",
                   1: "......x.......x.",
                   2: "....X.......X...",
                   3: "..x....x.x....x.",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..x...x...x...x.",
                   10: "x.xx.xx.x.xx.x.x"}),
        # The reso shakes in 12 against the bar; the toms' second half is a
        # run that plays whole or not at all.
        ("B", 16, {0: "X...x...x...x...",
                   1: "......x.......x.",
                   2: "....X.......X...",
                   3: "..x....x.x....x.",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..x...x...x...x.",
                   6: "x.x.x.x.x.x.x.x.",
                   7: "x..x.x..x.x.....",
                   10: "x.xx.xx.x.xx.x.x",
                   11: "x.xx.x.xx.x.x.xx"},
         {2: row(morph={13: 100}),
          4: row(morph=(0, 100)),
          6: row(chance={9: 50}, condition={11: "PREV", 13: "PREV", 15: "PREV"}),
          7: row(length=12)}),
        ("C", 16, {0: "X.........x.....",
                   2: "........X.......",
                   4: "x.x.x.x.x.x.x.x.",
                   8: "x...x...x...x...",
                   9: "X.......X.......",
                   11: "x.xx.x.xx.x.x.xx"}),
        ("D", 16, {0: "X...x...x...x.xx",
                   2: "....X...xxxxrrRR",
                   3: "..r...r...r.r.rr",
                   4: "rxrxrxrxrxrxRRRR",
                   6: "........xxxxxxxx",
                   7: "........xxxxxxxx",
                   10: "x.xx.xx.x.xx.x.x"}),
    ]),

    # Leftfield sounds on a triplet shuffle: 1/8T, three steps a beat, 12 a bar.
    # Parts: 0 KICK_Dust, 1 KICK_Ringing, 2 SNR_Can, 3 SNR_Crushed2,
    # 4 and 5 HAT_Conformance, 6 PERC_Clicker, 7 PERC_TribalDigits,
    # 8 and 9 FX_Prehistoire, 10 SYNTH_GlassBass, 11 SYNTH_TunnelBass.
    "Randomized2_Kit": dict(rate="1/8T", swing=50, fill_rate="2", tempo=100, patterns=[
        #          1..2..3..4..
        ("A", 12, {0: "X.....x.x...",
                   1: "...........x",
                   2: "...X.....X..",
                   3: "....x.....x.",
                   4: "x.xx.xx.xx.x",
                   5: ".x..x..x..x.",
                   10: "x....x..x..x",
                   11: "X..........."},
         {3: row(velocity=45),
          5: row(nudge=-2)}),
        ("B", 24, {0: "X.....x.x..." + "X.....x...x.",
                   1: "...........x" + "........x...",
                   2: "...X.....X.." * 2,
                   3: "....x.....x." + ".x..x.....xr",
                   4: "x.xx.xx.xx.x" * 2,
                   5: ".x..x..x..x." * 2,
                   6: "..x..x..x..x" * 2,
                   7: "............" + "x.....x.x..x",
                   10: "x....x..x..x" + "x..x.x..x..."},
         {2: row(morph={22: 100}),
          4: row(morph=(0, 100))}),
        # The break's bass answers on beat 3 every other pass only.
        ("C", 12, {0: "X.......x...",
                   2: "......X.....",
                   4: "x..x..x..x..",
                   5: ".....x.....x",
                   8: "X...........",
                   9: "......x.....",
                   11: "X.....x....."},
         {11: row(condition={7: "1:2"})}),
        ("D", 12, {0: "X.....x.x...",
                   2: "...X..r.rrRR",
                   4: "rxrrxrrxrRRR",
                   6: "r.r.r.r.r.r.",
                   7: "......xxxxxx"}),
    ]),

    # Clicking sounds, bouncing on a heavy swing.
    # Parts: 0 KICK_Click, 1 PERC_Physical, 2 SNR_Clicking, 3 SNR_Stick,
    # 4 HAT_Minuscule, 5 HAT_Metal, 6 FX_Frogger, 7 FX_SurfinBird,
    # 8 PERC_GlassTick, 9 PERC_TonalClick, 10 SYNTH_PseudoSequence, 11 FX_64c.
    "Randomized3_Kit": dict(rate="1/16", swing=62, fill_rate="4", tempo=116, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X...x...x...x...",
                   1: "..x...x...x..x.x",
                   2: "....X.......X...",
                   3: "..x..x.x..x..x.x",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..x...x...x...x.",
                   8: ".x.x.x.x.x.x.x.x",
                   9: "x..x..x..x..x..."}),
        ("B", 16, {0: "X...x...x...x...",
                   1: "..x...x...x..x.x",
                   2: "....X.......X...",
                   3: "..x..x.x..x..x.x",
                   4: "xxXxxxXxxxXxxxXx",
                   5: "..x...x...x...x.",
                   9: "x..x..x..x..x...",
                   10: "X.......x.......",
                   11: "....x.......x..."},
         {2: row(morph={13: 100}),
          3: row(velocity=40),
          4: row(chance={step: 70 for step in range(2, 17, 2)}, morph=(0, 100)),
          11: row(condition={5: "3:4"})}),
        ("C", 16, {0: "X.........x.....",
                   2: "........X.......",
                   4: "x.x.x.x.x.x.x.x.",
                   6: "X.......x.......",
                   7: "....x.......x...",
                   8: ".x.x.x.x.x.x.x.x",
                   10: "X..............."}),
        ("D", 16, {0: "X...x...x...x.xx",
                   1: "........x.x.x.xx",
                   2: "....X...x.x.rrRR",
                   3: "r.r.r.r.r.r.r.r.",
                   4: "xxXxrrXxrrXxrrRR",
                   8: "rrrrrrrr........",
                   9: "........xxxxxxXX"}),
    ]),

    # Techno: four on the floor, clap on 2 and 4, open hats on the off-beat,
    # an acid line between the kicks.
    # Parts: 0 KICK_Future, 1 KICK_Dimensions, 2 SNR_Dirt, 3 SNR_Metal,
    # 4 HAT_Compute, 5 HAT_Metal, 6 PERC_ToyTom, 7 PERC_Reso, 8 FX_Jitter,
    # 9 FX_Sweep1, 10 SYNTH_Acidic, 11 SYNTH_Bleep.
    "Technoid_Kit": dict(rate="1/16", swing=52, fill_rate="2", tempo=130, patterns=[
        #          1...2...3...4...
        ("A", 16, {0: "X...x...x...x...",
                   2: "....X.......X...",
                   4: ".x.x.x.X.x.x.x.X",
                   5: "..x...x...x...x.",
                   7: "...x......x.....",
                   10: "..X..x.x..X..x.x"}),
        # The metal snare only with the Fill switch, closed hats that skip,
        # ghost toms.
        ("B", 16, {0: "X...x...x...x...",
                   1: "..............x.",
                   2: "....X.......X...",
                   3: ".......x.....x..",
                   4: ".x.x.x.X.x.x.x.X",
                   5: "..x...x...x...X.",
                   6: "..........x..x..",
                   10: "..X..x.x..X..x.x",
                   11: "X..x..x..x..x..x"},
         {2: row(morph={13: 100}),
          3: row(condition="FILL"),
          4: row(chance={step: 80 for step in (2, 4, 6, 10, 12, 14)}, morph=(0, 100)),
          6: row(velocity=50)}),
        # Breakdown: one deep kick, the sweep, the bleeps carry on.
        ("C", 16, {1: "X...............",
                   2: "........X.......",
                   4: ".x.x.x.x.x.x.x.x",
                   5: "..x...x...x...x.",
                   9: "X...............",
                   10: "..x.......x.....",
                   11: "X..x..x..x..x..x"}),
        ("D", 16, {0: "X...x...x...x...",
                   2: "....X...x.x.rrRR",
                   3: "..x...x...x.x.x.",
                   4: ".x.x.x.xrxrxrxRR",
                   5: "..x...x.........",
                   6: "........x.x.x.x.",
                   7: ".........x.x.x.x",
                   8: "............X...",
                   10: "..X..x.x..X....."}),
        # Two bars: the acid line changes in the second, a bleep hook answers.
        ("E", 32, {0: "X...x...x...x..." * 2,
                   2: "....X.......X..." * 2,
                   4: ".x.x.x.x.x.x.x.X" * 2,
                   5: "..x...x...x...x." * 2,
                   7: "...x......x....." * 2,
                   8: "X..............." + "." * 16,
                   10: "..X..x.x..X..x.x" + "X.x..X.x..X.xX.x",
                   11: "................" + "X.....x.....x..."},
         {8: row(condition="1:4")}),
    ]),
}
