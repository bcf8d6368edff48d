// The library's three exports.
#include "wordflex/tables.h"

extern "C" {

const InflectionBlock* WORDFLEX_CALL GetEITBL(void) { return wordflex::IrregularTable(); }

const InflectionBlock* WORDFLEX_CALL GetERTBL(void) { return wordflex::RuleTable(); }

// The result is passed on unchanged, so a null request or a null word gives 0.
int WORDFLEX_CALL SearchConj(ConjRequest* request) { return wordflex::FindConjugation(request); }

}
