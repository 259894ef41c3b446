#include "app/language_codes.h"

#include "app/state/globals.h"

namespace tolvana {

// ISO 639-2 (bibliographic) codes, alphabetical, slot 1 first. Slot 298 holds
// "nob" (Norwegian Bokmal), the one Norwegian code the list would otherwise
// lack; "qaa-qtz" (slot 324) is the range reserved for local use, kept as one
// entry.
static const char* const kLanguageCodes[LanguageCodeLast] = {
    "aar", "abk", "ace", "ach",     "ada", "afa", "afh", "afr", "aka", "akk", "alb", "ale", "alg", "amh", "ang", "apa",
    "ara", "arc", "arg", "arm",     "arn", "arp", "art", "arw", "asm", "ast", "ath", "aus", "ava", "ave", "awa", "aym",
    "aze", "bad", "bai", "bak",     "bal", "bam", "ban", "baq", "bas", "bat", "bej", "bel", "bem", "ben", "ber", "bho",
    "bih", "bik", "bin", "bis",     "bla", "bnt", "bos", "bra", "bre", "btk", "bua", "bug", "bul", "bur", "cad", "cai",
    "car", "cat", "cau", "ceb",     "cel", "cha", "chb", "che", "chg", "chi", "chk", "chm", "chn", "cho", "chp", "chr",
    "chu", "chv", "chy", "cmc",     "cop", "cor", "cos", "cpe", "cpf", "cpp", "cre", "crp", "cus", "cze", "dak", "dan",
    "dar", "day", "del", "den",     "dgr", "din", "div", "doi", "dra", "dua", "dum", "dut", "dyu", "dzo", "efi", "egy",
    "eka", "elx", "eng", "enm",     "epo", "est", "ewe", "ewo", "fan", "fao", "fat", "fij", "fin", "fiu", "fon", "fre",
    "frm", "fro", "fry", "ful",     "fur", "gaa", "gay", "gba", "gem", "geo", "ger", "gez", "gil", "gla", "gle", "glg",
    "glv", "gmh", "goh", "gon",     "gor", "got", "grb", "grc", "gre", "grn", "guj", "hau", "haw", "heb", "her", "hil",
    "him", "hin", "hit", "hmn",     "hmo", "hun", "hup", "iba", "ibo", "ice", "ido", "iii", "ijo", "iku", "ile", "ilo",
    "ina", "inc", "ind", "ine",     "inh", "ipk", "ira", "iro", "ita", "jav", "jpn", "jpr", "jrb", "kaa", "kab", "kac",
    "kal", "kam", "kan", "kar",     "kas", "kau", "kaw", "kaz", "kbd", "kha", "khi", "khm", "kho", "kik", "kin", "kir",
    "kmb", "kok", "kom", "kon",     "kor", "kos", "kpe", "kro", "kru", "kua", "kum", "kur", "kut", "lad", "lah", "lam",
    "lao", "lat", "lav", "lez",     "lim", "lin", "lit", "lol", "loz", "ltz", "lua", "lub", "lug", "lui", "lun", "luo",
    "lus", "mac", "mad", "mag",     "mah", "mai", "mak", "mal", "man", "mao", "map", "mar", "mas", "may", "mdr", "men",
    "mga", "mic", "min", "mis",     "mkh", "mlg", "mlt", "mnc", "mni", "mno", "moh", "mol", "mon", "mos", "mul", "mun",
    "mus", "mwr", "myn", "nah",     "nai", "nap", "nau", "nav", "nbl", "nde", "ndo", "nds", "nep", "new", "nia", "nic",
    "niu", "nno", "non", "nor",     "nso", "nub", "nya", "nym", "nyn", "nob", "nyo", "nzi", "ori", "orm", "osa", "oss",
    "ota", "oto", "paa", "pag",     "pal", "pam", "pan", "pap", "pau", "peo", "per", "phi", "phn", "pli", "pol", "pon",
    "por", "pra", "pro", "qaa-qtz", "que", "raj", "rap", "rar", "roa", "roh", "rom", "rum", "run", "rus", "sad", "sag",
    "sah", "sai", "sal", "sam",     "san", "sas", "sat", "scc", "sco", "scr", "sel", "sem", "sga", "sgn", "shn", "sid",
    "sin", "sio", "sit", "sla",     "slo", "slv", "sma", "sme", "smi", "smj", "smn", "smo", "sms", "sna", "snd", "snk",
    "sog", "som", "son", "sot",     "spa", "srd", "srr", "ssa", "ssw", "suk", "sun", "sus", "sux", "swa", "swe", "syr",
    "tah", "tai", "tam", "tat",     "tel", "tem", "ter", "tet", "tgk", "tgl", "tha", "tib", "tig", "tir", "tiv", "tkl",
    "tlh", "tli", "tmh", "tog",     "ton", "tpi", "tsi", "tsn", "tso", "tuk", "tum", "tup", "tur", "tut", "tvl", "twi",
    "tyv", "uga", "uig", "ukr",     "umb", "und", "urd", "uzb", "vai", "ven", "vie", "wak", "wal", "war", "was", "wel",
    "wen", "wln", "wol", "xho",     "yao", "yap", "yid", "yor", "ypk", "zap", "zen", "zha", "znd", "zul", "zun",
};

void FillLanguageCodeTable() {
  languageCodes.fill("");
  for (int slot = LanguageCodeFirst; slot <= LanguageCodeLast; ++slot) languageCodes[slot] = kLanguageCodes[slot - 1];
}

}  // namespace tolvana
