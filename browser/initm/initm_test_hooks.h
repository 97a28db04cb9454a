// A seam for tests of the initialisation: the commit of the system scope
// that stores the password. A null hook restores the store's own; a power
// cycle restores it too.
#pragma once

struct tml_scope;

using initm_commit_fn = int (*)(tml_scope* scope);
void initm_set_commit(initm_commit_fn commit);
