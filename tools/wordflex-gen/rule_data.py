"""The suffix-rule table of wordflex, in the notation of the design notes.

Each row is "condition: slot, slot, ...". A slot is "-" (no rule) or
"base/inflected": the inflected form ends in `inflected`, and the base form is
obtained by removing it and appending `base` (either side may be empty). In a
condition, C stands for the non-vowel byte 0x01 and V for the vowel byte 0x02;
"(none)" is a row without condition.
"""

PLURAL_ROWS = """\
o: -, /s
ch: -, /es
sh: -, /es
x: -, /es
z: -, /es
Cy: -, y/ies
fe: -, fe/ves
sis: -, is/es
xis: -, is/es
s: -, /es
man: -, an/en
-in-law: -, -in-law/s-in-law
(none): -, /s"""

COMPARATIVE_ROWS = """\
red: -, /der, /dest
Cy: -, y/ier, y/iest
e: -, /r, /st
(none): -, /er, /est"""

ADVERB_COMPARATIVE_ROWS = "\n".join(COMPARATIVE_ROWS.splitlines()[1:])

VERB_ROWS = """\
bind: -, /s, bind/bound, bind/bound, /ing
build: -, /s, build/built, build/built, /ing
cut: -, /s, -, -, /ting
do: -, do/does, do/did, do/done, /ing
draw: -, /s, draw/drew, draw/drawn, /ing
eep: -, /s, eep/ept, eep/ept, /ing
freeze: -, /s, freeze/froze, freeze/frozen, e/ing
give: -, /s, give/gave, give/given, e/ing
go: -, /es, go/went, go/gone, /ing
grow: -, /s, grow/grew, grow/grown, /ing
hear: -, /s, hear/heard, hear/heard, /ing
hit: -, /s, -, -, /ting
hold: -, /s, hold/held, hold/held, /ing
know: -, /s, know/knew, know/known, /ing
make: -, /s, make/made, make/made, e/ing
pay: -, /s, pay/paid, pay/paid, /ing
run: -, /s, run/ran, -, /ning
see: -, /s, see/saw, see/seen, /ing
sell: -, /s, sell/sold, sell/sold, /ing
stand: -, /s, stand/stood, stand/stood, /ing
string: -, /s, string/strung, string/strung, /ing
take: -, /s, take/took, take/taken, e/ing
tell: -, /s, tell/told, tell/told, /ing
think: -, /s, think/thought, think/thought, /ing
throw: -, /s, throw/threw, throw/thrown, /ing
wear: -, /s, wear/wore, wear/worn, /ing
write: -, /s, write/wrote, write/written, e/ing
ch: -, /es, /ed, /ed, /ing
sh: -, /es, /ed, /ed, /ing
x: -, /es, /ed, /ed, /ing
s: -, /es, /ed, /ed, /ing
oo: -, /s, /ed, /ed, /ing
Co: -, /es, /ed, /ed, /ing
Cy: -, y/ies, y/ied, y/ied, /ing
ee: -, /s, /d, /d, /ing
ye: -, /s, /d, /d, /ing
oe: -, /s, /d, /d, /ing
ge: -, /s, /d, /d, e/ing
e: -, /s, /d, /d, e/ing
CVc: -, /s, /ked, /ked, /ing
CVb: -, /s, /bed, /bed, /bing
CVd: -, /s, /ded, /ded, /ding
CVg: -, /s, /ged, /ged, /ging
CVl: -, /s, /led, /led, /ling
CVp: -, /s, /ped, /ped, /ping
Cam: -, /s, /med, /med, /ming
Cim: -, /s, /med, /med, /ming
Cum: -, /s, /med, /med, /ming
Cem: -, /s, /med, /med, /ming
Can: -, /s, /ned, /ned, /ning
Cin: -, /s, /ned, /ned, /ning
Cun: -, /s, /ned, /ned, /ning
Car: -, /s, /red, /red, /ring
Cir: -, /s, /red, /red, /ring
Cur: -, /s, /red, /red, /ring
CVt: -, /s, /ted, /ted, /ting
CVv: -, /s, /ved, /ved, /ving
CVz: -, /s, /zed, /zed, /zing
(none): -, /s, /ed, /ed, /ing"""

PRONOUN_ROWS = """\
(none): -, /'s, -, /'s, /self"""

# The 45 blocks in list order: (selector1, selector2, form count, rows or None).
# A block without rows of its own holds one empty row (no condition, no
# endings); those blocks only give SearchConj its word and table classes.
RULE_BLOCKS = [
    (1, 'Q', 2, None),
    (2, 'Q', 2, PLURAL_ROWS),
    (4, 'Q', 2, None),
    (16, 'R', 3, COMPARATIVE_ROWS),
    (1, 'R', 3, None),
    (2, 'R', 3, None),
    (4, 'R', 3, None),
    (8, 'R', 3, None),
    (32, 'R', 3, None),
    (16, 'S', 3, ADVERB_COMPARATIVE_ROWS),
    (1, 'S', 3, None),
    (2, 'S', 3, None),
    (4, 'S', 3, None),
    (8, 'S', 3, None),
    (32, 'S', 3, None),
    (64, 'S', 3, None),
    (1, 'T', 5, VERB_ROWS),
    (2, 'T', 5, None),
    (4, 'T', 5, None),
    (8, 'T', 5, None),
    (16, 'T', 5, None),
    (32, 'T', 5, None),
    (64, 'T', 8, None),
    (-1, 'T', 5, None),
    (1, 'U', 5, None),
    (2, 'U', 8, None),
    (4, 'U', 2, None),
    (8, 'U', 5, None),
    (16, 'V', 3, None),
    (1, 'V', 3, None),
    (2, 'V', 3, None),
    (1, 'W', 5, PRONOUN_ROWS),
    (2, 'W', 3, None),
    (4, 'W', 5, None),
    (8, 'W', 5, None),
    (16, 'W', 5, None),
    (32, 'W', 5, None),
    (64, 'W', 5, None),
    (-1, 'W', 5, None),
    (1, 'X', 2, None),
    (2, 'X', 2, None),
    (4, 'X', 2, None),
    (1, 'Y', 2, None),
    (2, 'Y', 2, None),
    (4, 'Y', 2, None),
]

NON_VOWEL = "\x01"
VOWEL = "\x02"


def parse_condition(text):
    if text == "(none)":
        return None
    return "".join(NON_VOWEL if c == "C" else VOWEL if c == "V" else c for c in text)


def parse_rows(text, form_count):
    """[(condition or None, [(base ending or None, inflected ending or None)])]"""
    rows = []
    for line in text.splitlines():
        condition, slots_text = line.split(": ", 1)
        slots = []
        for slot in slots_text.split(", "):
            if slot == "-":
                slots.append((None, None))
                continue
            base, inflected = slot.split("/", 1)
            slots.append((base or None, inflected or None))
        if len(slots) != form_count:
            raise ValueError(f"row {line!r} has {len(slots)} slots, block has {form_count}")
        rows.append((parse_condition(condition), slots))
    return rows


def rule_blocks():
    """[(selector1, selector2, form count, rows)] with every block's rows parsed."""
    blocks = []
    for selector1, selector2, form_count, text in RULE_BLOCKS:
        if text is None:
            rows = [(None, [(None, None)] * form_count)]
        else:
            rows = parse_rows(text, form_count)
        blocks.append((selector1, selector2, form_count, rows))
    return blocks
