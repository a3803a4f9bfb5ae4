// event-declaration-validate --lsp: the language server on standard input
// and output.
#pragma once

// Serves until the client says exit or the input ends; the exit status.
int lsp_main();
