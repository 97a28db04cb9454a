// A seam for tests of the manager: the store's undo point taken before a
// variables document is applied, which the store itself never refuses. A
// null hook restores the real call; a power cycle restores it too.
#pragma once

struct tml_scope;

using cfgm_scope_backup_fn = int (*)(tml_scope* scope);
void cfgm_set_scope_backup(cfgm_scope_backup_fn backup);
