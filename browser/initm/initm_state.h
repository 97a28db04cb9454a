// The commit that stores the password, through the tests' seam when set.
#pragma once

struct tml_scope;

int initm_commit(tml_scope* scope);
