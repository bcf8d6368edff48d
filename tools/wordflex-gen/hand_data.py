"""Irregular rows that WordNet's exception lists do not hold in paradigm form:
the forms of be, the auxiliaries, the modals, the quantifiers, the adverbs of
degree without an entry there and the personal pronouns. "@N" fills a slot
whose form does not exist."""

NONE = "@N"

# Nouns whose plural the exception list lacks but whose row belongs in the
# table all the same: the letter-name plural "ABC's".
NOUN_ROWS = [
    ("ABC", ["ABC", "ABC's"]),
]

# Verbs with a regular row beside their irregular one: abide has abode and
# abided.
VERB_ROWS = [
    ("abide", ["abide", "abides", "abided", "abided", "abiding"]),
]

# be, am, are, is, was, were, been, being (the second row with the archaic
# second person). Rows keyed by a contraction give the contraction itself as
# base form.
BE_ROWS = [
    ("be", ["be", "am", "are", "is", "was", "were", "been", "being"]),
    ("be", ["be", "am", "art", "is", "was", "wert", "been", "being"]),
    ("ain't", ["ain't", "ain't", "ain't", "ain't", NONE, NONE, NONE, NONE]),
    ("aren't", ["aren't", "aren't", "aren't", NONE, NONE, "weren't", NONE, NONE]),
    ("isn't", ["isn't", NONE, NONE, "isn't", "wasn't", NONE, NONE, NONE]),
]

# base, third person, past, past participle, present participle
AUXILIARY_ROWS = [
    ("do", ["do", "does", "did", "done", "doing"]),
    ("do", ["do", "doth", "didst", "done", "doing"]),
    ("don't", ["don't", "doesn't", "didn't", NONE, NONE]),
    ("have", ["have", "has", "had", "had", "having"]),
    ("have", ["have", "hath", "hadst", "had", "having"]),
    ("have", ["have", "'s", "'d", NONE, NONE]),
    ("haven't", ["haven't", "hasn't", "hadn't", NONE, NONE]),
    ("'ve", ["'ve", "'s", "'d", NONE, NONE]),
]

# present, past
MODAL_ROWS = [
    ("can", ["can", "could"]),
    ("may", ["may", "might"]),
    ("must", ["must", NONE]),
    ("ought", ["ought", NONE]),
    ("shall", ["shall", "should"]),
    ("will", ["will", "would"]),
    ("dare", ["dare", "durst"]),
    ("need", ["need", NONE]),
    ("'ll", ["'ll", "'d"]),
    ("can't", ["can't", "couldn't"]),
    ("cannot", ["cannot", "couldn't"]),
    ("mayn't", ["mayn't", "mightn't"]),
    ("mustn't", ["mustn't", NONE]),
    ("oughtn't", ["oughtn't", NONE]),
    ("shan't", ["shan't", "shouldn't"]),
    ("won't", ["won't", "wouldn't"]),
    ("daren't", ["daren't", NONE]),
    ("needn't", ["needn't", NONE]),
    ("usedn't", ["usedn't", NONE]),
]

# Adjectives compared irregularly that the adjective list lacks.
ADJECTIVE_ROWS = [
    ("far", ["far", "farther", "farthest"]),
    ("far", ["far", "further", "furthest"]),
    ("ill", ["ill", "worse", "worst"]),
    ("little", ["little", "less", "least"]),
    ("old", ["old", "elder", "eldest"]),
]

# Adverbs of degree compared irregularly that the adverb list lacks.
ADVERB_ROWS = [
    ("badly", ["badly", "worse", "worst"]),
    ("ill", ["ill", "worse", "worst"]),
    ("little", ["little", "less", "least"]),
    ("much", ["much", "more", "most"]),
]

# quantifiers: base, comparative, superlative
QUANTIFIER_ROWS = [
    ("few", ["few", "fewer", "fewest"]),
    ("little", ["little", "less", "least"]),
    ("many", ["many", "more", "most"]),
    ("much", ["much", "more", "most"]),
]

# quantifying adverbs; the second row is a placeholder that keeps the block's
# slot layout for "@0", a key no word can take.
QUANTIFIER_ADVERB_ROWS = [
    ("much", ["much", "more", "most"]),
    ("@0", ["@0", "@0", "@0"]),
]

# subject, possessive, object, possessive pronoun, reflexive
PRONOUN_ROWS = [
    ("I", ["I", "my", "me", "mine", "myself"]),
    ("you", ["you", "your", "you", "yours", "yourself"]),
    ("you", ["you", "your", "you", "yours", "yourselves"]),
    ("he", ["he", "his", "him", "his", "himself"]),
    ("she", ["she", "her", "her", "hers", "herself"]),
    ("it", ["it", "its", "it", "its", "itself"]),
    ("we", ["we", "our", "us", "ours", "ourselves"]),
    ("they", ["they", "their", "them", "theirs", "themselves"]),
    ("who", ["who", "whose", "whom", "whose", NONE]),
]
