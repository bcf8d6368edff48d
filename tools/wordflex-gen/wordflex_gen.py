#!/usr/bin/env python3
"""Writes wordflex's two inflection tables as C++ source.

    wordflex_gen.py [--wordnet DIR] [--out DIR] [--check] [--report]

The rule table comes from rule_data.py. The irregular table comes from the
exception lists of WordNet 3.0 (Debian package wordnet-base, default DIR
/usr/share/wordnet: noun.exc, verb.exc, adj.exc, adv.exc; each line is an
inflected form followed by one or more base forms) plus the hand-made rows of
hand_data.py, shaped into these blocks (selector1, selector2, forms per row):

     0  2 Q 2  base, plural                         noun.exc + hand rows
     1 16 R 3  base, comparative, superlative       adj.exc + hand rows
     2 16 S 3  the same for adverbs                 adv.exc + hand rows
     3  1 T 5  base, 3rd person, past, past participle, present participle
                                                    verb.exc + hand rows
     4 64 T 8  be, am, are, is, was, were, been, being       hand rows
     5  1 U 5  auxiliaries do and have (slots as block 3)    hand rows
     6  2 U 8  the rows of block 4 again                     hand rows
     7  4 U 2  modals: present, past                         hand rows
     8 16 V 3  quantifiers: base, comparative, superlative   hand rows
     9  2 W 3  quantifying adverbs                           hand rows
    10  1 W 5  personal pronouns                             hand rows

What is filtered out of WordNet's lists, and why:
  * Multi-word entries (with "_"): a table row matches one whole search
    word, and the search engine retries phrases word by word.
  * Entries with a "." (abbreviations such as "figs." and one stray entry):
    they are not inflections.
  * Comparatives shorter than their base (adj.exc's "stiper" for striper is
    a slip; no comparative is shorter than its adjective).
  * Lines whose form equals the base ("gas gas"): they only tell WordNet's
    own rules not to touch the word; a row needs an inflected form.
  * Verb forms inflected before a particle ("bogged-down" for bog-down):
    the slots of a row hold words that end in their inflection.
  * The forms of be, do and have in verb.exc: blocks 4 to 6 hold them as full
    paradigms.
  * Every form whose bases all come out of the rule table anyway ("went" and
    "gone" give go by the row go, "saw" and "seen" give see by the row see,
    "running" gives run): such a form adds nothing the rules do not give,
    and the rules are only tried when no irregular form matches. A base whose
    forms all go this way gets no row (there is no row go and no row see;
    "saw" is found only as the verb saw itself). A form with several bases is
    dropped only when the rules give every one of them.
A row is made for every base that keeps at least one form; its other slots
take the base's remaining forms from the same list, or the regular form.
Verb forms are put in slots by their shape: -ing is the present participle,
-s the third person; of the rest, forms in -en, -wn, -ne or -n (not when the
base ends in n) and the u of an a/u pair (began, begun) are participles, the
others pasts; a lone participle gets the regular past; forms that cannot be
told apart serve as both, one row each (abode; dove).
"""
import argparse
import collections
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hand_data  # noqa: E402
import rule_data  # noqa: E402

VOWELS = set("AEIOUaeiou")

# Form id of the first inflected slot by table class (selector2).
KIND_FORM_IDS = {'Q': 0x7F, 'R': 0x84, 'S': 0x8A, 'T': 0x8D, 'U': 0x8F,
                 'V': 0x91, 'W': 0x92, 'X': 0x93, 'Y': 0x94}


# ---- The rule lookup (the same steps as the viewer's base-form search) -------

def condition_holds(base, condition):
    if condition is None:
        return True
    if len(base) < len(condition):
        return False
    tail = base[len(base) - len(condition):]
    if condition[0] in (rule_data.NON_VOWEL, rule_data.VOWEL):
        for c, want in zip(tail, condition):
            if want == rule_data.NON_VOWEL:
                if c in VOWELS:
                    return False
            elif want == rule_data.VOWEL:
                if c not in VOWELS:
                    return False
            elif c != want:
                return False
        return True
    return tail == condition


def rule_candidates(word, blocks):
    found = []
    for _, _, _, rows in blocks:
        for condition, slots in rows:
            for base_ending, inflected in slots:
                if inflected is None or not word.endswith(inflected):
                    continue
                base = word[:len(word) - len(inflected)] + (base_ending or "")
                if not condition_holds(base, condition):
                    continue
                found.append(base)
                break
    return found


# ---- Regular forms, for slots that no exception fills -------------------------

def consonant_y(word):
    return len(word) >= 2 and word.endswith("y") and word[-2] not in VOWELS


def regular_third_person(base):
    if len(base) >= 2 and base.endswith("z") and base[-2] in VOWELS:
        return base + "zes"
    if base.endswith(("s", "x", "z", "ch", "sh")):
        return base + "es"
    if consonant_y(base):
        return base[:-1] + "ies"
    return base + "s"


def regular_past(base):
    if base.endswith("e"):
        return base + "d"
    if consonant_y(base):
        return base[:-1] + "ied"
    return base + "ed"


def regular_present_participle(base):
    if base.endswith("ie"):
        return base[:-2] + "ying"
    if base.endswith("e") and not base.endswith(("ee", "ye", "oe")) and len(base) > 2:
        return base[:-1] + "ing"
    return base + "ing"


def superlative_for(comparative):
    if comparative.endswith("er"):
        return comparative[:-2] + "est"
    return comparative[:-1] + "st"


def comparative_for(superlative):
    if superlative.endswith("est"):
        return superlative[:-3] + "er"
    return superlative[:-2] + "r"


# ---- Reading WordNet's lists ---------------------------------------------------

def read_exceptions(path):
    """[(inflected, base)] in file order, filtered as the module doc says."""
    pairs = []
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.split()
            if len(words) < 2:
                continue
            inflected, bases = words[0], words[1:]
            if "_" in line or "." in line:
                continue
            for base in bases:
                if base != inflected:
                    pairs.append((inflected, base))
    return pairs


def keep_not_derivable(pairs, blocks, all_bases_of):
    """The pairs whose inflected form the rules cannot resolve on their own."""
    derivable = {}
    kept = []
    for inflected, base in pairs:
        if inflected not in derivable:
            rules = set(rule_candidates(inflected, blocks))
            derivable[inflected] = all_bases_of[inflected] <= rules
        if not derivable[inflected]:
            kept.append((inflected, base))
    return kept


# ---- Shaping into rows -----------------------------------------------------------

def noun_rows(kept):
    return sorted((base, [base, plural]) for plural, base in set(kept))


def comparison_rows(kept_bases, forms_of, known_superlatives):
    """Rows base, comparative, superlative for every base in kept_bases."""
    rows = []
    for base in sorted(kept_bases):
        forms = sorted(f for f in forms_of[base] if len(f) >= len(base))
        comparatives = [f for f in forms if not f.endswith("st")]
        superlatives = [f for f in forms if f.endswith("st")]
        pairs = []
        for comparative in comparatives:
            regular = superlative_for(comparative)
            if regular in superlatives:
                pairs.append((comparative, regular))
                superlatives.remove(regular)
            else:
                pairs.append([comparative, None])
        for pair in pairs:
            if pair[1] is None:
                if superlatives:
                    pair[1] = superlatives.pop(0)
                else:
                    pair[1] = known_superlatives.get(pair[0], superlative_for(pair[0]))
        for superlative in superlatives:
            pairs.append((comparative_for(superlative), superlative))
        rows.extend((base, [base, c, s]) for c, s in pairs)
    return rows


def looks_like_participle(form, base):
    """Past participles in -en, -wn, -ne or -n (given, sawn, done, lain); a
    base ending in n itself (spin: spun, win: won) says nothing."""
    if form.endswith(("en", "wn", "ne")):
        return True
    return form.endswith("n") and not base.endswith("n")


def vowel_a_to_u(past, participle):
    """began/begun, sang/sung, drank/drunk: one a turned into u."""
    if len(past) != len(participle):
        return False
    differences = [i for i in range(len(past)) if past[i] != participle[i]]
    return len(differences) == 1 and past[differences[0]] == "a" and \
        participle[differences[0]] == "u"


# Verbs whose past is the base itself while the participle differs; WordNet
# lists no form equal to its base.
PAST_SAME_AS_BASE = {"beat", "browbeat", "outbid", "overbid"}


def inflected_inside(inflected, base):
    """bogged-down for bog-down: the ending sits before a particle."""
    if "-" not in base:
        return False
    particle = base[base.rindex("-"):]
    return inflected.endswith(particle) and inflected != base


def verb_rows(kept_bases, forms_of):
    rows = []
    for base in sorted(kept_bases):
        forms = sorted(forms_of[base])
        present = [f for f in forms if f.endswith("ing") and len(f) > len(base)]
        third = [f for f in forms if f.endswith("s") and f not in present]
        rest = [f for f in forms if f not in third and f not in present]
        participles = [f for f in rest if looks_like_participle(f, base) or
                       any(vowel_a_to_u(p, f) for p in rest)]
        pasts = [f for f in rest if f not in participles]
        if len(rest) == 1 and participles:
            pasts = [base if base in PAST_SAME_AS_BASE else
                     rest[0] if rest[0].endswith("shone") else regular_past(base)]
        elif not rest:
            pasts = participles = [regular_past(base)]
        elif not participles or not pasts:
            # Variants that serve as both (abode, abided).
            pasts = participles = rest
        third = third or [regular_third_person(base)]
        present = present or [regular_present_participle(base)]
        if pasts is participles:
            variants = [(p, p) for p in pasts]
        else:
            count = max(len(pasts), len(participles))
            variants = [(pasts[i % len(pasts)], participles[i % len(participles)])
                        for i in range(count)]
        for i, (past, participle) in enumerate(variants):
            rows.append((base, [base, third[i % len(third)], past, participle,
                                present[i % len(present)]]))
    return rows


def build_irregular(wordnet_dir):
    rules = rule_data.rule_blocks()
    lists = {name: read_exceptions(os.path.join(wordnet_dir, name + ".exc"))
             for name in ("noun", "verb", "adj", "adv")}
    hand_bases = {"be", "do", "have"}
    lists["verb"] = [(i, b) for i, b in lists["verb"]
                     if b not in hand_bases and not inflected_inside(i, b)]

    all_bases_of = collections.defaultdict(set)
    for pairs in lists.values():
        for inflected, base in pairs:
            all_bases_of[inflected].add(base)

    def shaped(name, make_rows, *extra):
        pairs = lists[name]
        kept = keep_not_derivable(pairs, rules, all_bases_of)
        if name == "noun":
            return noun_rows(kept)
        forms_of = collections.defaultdict(set)
        for inflected, base in pairs:
            forms_of[base].add(inflected)
        return make_rows({base for _, base in kept}, forms_of, *extra)

    def merged(rows, extra):
        """The list's rows and hand rows in key order (hand rows after list
        rows of the same key, none repeated)."""
        seen = {(key, tuple(forms)) for key, forms in rows}
        extra = [(k, f) for k, f in extra if (k, tuple(f)) not in seen]
        return sorted(rows + extra, key=lambda row: row[0])

    known_superlatives = {}
    for inflected, base in lists["adj"] + lists["adv"]:
        if inflected.endswith("st"):
            continue
        for other, other_base in lists["adj"]:
            if other_base == base and other.endswith("st"):
                known_superlatives.setdefault(inflected, other)

    return [
        (2, 'Q', 2, merged(shaped("noun", None), hand_data.NOUN_ROWS)),
        (16, 'R', 3, merged(shaped("adj", comparison_rows, known_superlatives),
                            hand_data.ADJECTIVE_ROWS)),
        (16, 'S', 3, merged(shaped("adv", comparison_rows, known_superlatives),
                            hand_data.ADVERB_ROWS)),
        (1, 'T', 5, merged(shaped("verb", verb_rows), hand_data.VERB_ROWS)),
        (64, 'T', 8, hand_data.BE_ROWS),
        (1, 'U', 5, hand_data.AUXILIARY_ROWS),
        (2, 'U', 8, hand_data.BE_ROWS),
        (4, 'U', 2, hand_data.MODAL_ROWS),
        (16, 'V', 3, hand_data.QUANTIFIER_ROWS),
        (2, 'W', 3, hand_data.QUANTIFIER_ADVERB_ROWS),
        (1, 'W', 5, hand_data.PRONOUN_ROWS),
    ]


def irregular_candidates(word, blocks):
    found = []
    for _, _, _, rows in blocks:
        for key, forms in rows:
            if word in forms:
                found.append(key)
    return found


# ---- C++ output ------------------------------------------------------------------

def c_string(text):
    if text is None:
        return "nullptr"
    out = []
    for c in text:
        if c == rule_data.NON_VOWEL:
            out.append("\\001")
        elif c == rule_data.VOWEL:
            out.append("\\002")
        elif c in '"\\':
            out.append("\\" + c)
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def write_table(path, name, accessor, blocks, rule_table, check=False):
    """Writes the table source, or with check only compares it with the file
    there; returns False when that file differs."""
    source = os.path.relpath(__file__, os.path.join(os.path.dirname(path), ".."))
    lines = [
        f"// The {name} of wordflex.",
        f"// Generated by {source}; edit the generator, not this file.",
        '#include "wordflex/tables.h"',
        "",
        "namespace {",
        "",
    ]
    for index, (sel1, sel2, form_count, rows) in enumerate(blocks):
        ids = [1, KIND_FORM_IDS[sel2]] + [0] * (form_count - 2)
        lines.append(f"const uint32_t kFormIds{index}[{form_count}] = "
                     f"{{{', '.join(hex(i) for i in ids)}}};")
        lines.append(f"const InflectionForm kForms{index}[{len(rows) * form_count}] = {{")
        for key, forms in rows:
            if rule_table:
                cells = [f"{{{c_string(base)}, {c_string(inflected)}, {{}}}}"
                         for base, inflected in forms]
            else:
                cells = [f"{{{c_string(form)}, nullptr, {{}}}}" for form in forms]
            lines.append("    " + ", ".join(cells) + ",")
        lines.append("};")
        lines.append(f"const InflectionRow kRows{index}[{len(rows)}] = {{")
        for r, (key, _) in enumerate(rows):
            nxt = f"&kRows{index}[{r + 1}]" if r + 1 < len(rows) else "nullptr"
            lines.append(f"    {{{c_string(key)}, &kForms{index}[{r * form_count}], {nxt}}},")
        lines.append("};")
        lines.append("")
    lines.append(f"const InflectionBlock kBlocks[{len(blocks)}] = {{")
    for index, (sel1, sel2, form_count, rows) in enumerate(blocks):
        nxt = f"&kBlocks[{index + 1}]" if index + 1 < len(blocks) else "nullptr"
        lines.append(f"    {{{sel1}, '{sel2}', {{0, 0}}, 0, 0, nullptr, {form_count}, "
                     f"kFormIds{index}, kRows{index}, {nxt}}},")
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("namespace wordflex {")
    lines.append("")
    lines.append(f"const InflectionBlock* {accessor}() {{ return &kBlocks[0]; }}")
    lines.append("")
    lines.append("}  // namespace wordflex")
    text = "\n".join(lines) + "\n"
    if check:
        try:
            with open(path, encoding="ascii") as f:
                return f.read() == text
        except OSError:
            return False
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wordnet", default="/usr/share/wordnet")
    parser.add_argument("--out", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "wordflex"))
    parser.add_argument("--check", action="store_true",
                        help="only check that the table sources in --out are up to date")
    parser.add_argument("--report", action="store_true",
                        help="print row counts and check the known cases")
    args = parser.parse_args()

    rules = rule_data.rule_blocks()
    irregular = build_irregular(args.wordnet)
    rules_for_output = [(s1, s2, n, rows) for s1, s2, n, rows in rules]
    outputs = [("rule_table.cpp", "suffix-rule table", "RuleTable", rules_for_output, True),
               ("irregular_table.cpp", "irregular-form table", "IrregularTable", irregular,
                False)]
    for file_name, name, accessor, blocks, is_rule_table in outputs:
        path = os.path.join(args.out, file_name)
        if not write_table(path, name, accessor, blocks, is_rule_table, args.check):
            print(f"{path} is not what the generator makes; rerun {sys.argv[0]}",
                  file=sys.stderr)
            sys.exit(1)

    if args.report:
        for index, (sel1, sel2, n, rows) in enumerate(irregular):
            print(f"irregular block {index:2} ({sel1}, '{sel2}', {n} forms): {len(rows)} rows")
        print("irregular rows:", sum(len(b[3]) for b in irregular))
        print("rule blocks:", len(rules), "rule rows:", sum(len(b[3]) for b in rules))
        for word in ("mice", "children", "better", "went", "saw", "seen", "abode", "running"):
            print(f"  {word}: irregular {irregular_candidates(word, irregular)}"
                  f" rules {rule_candidates(word, rules)}")


if __name__ == "__main__":
    main()
