// What the image parser gives the layers below it.
#pragma once

// Installs the barcode channel's call of the "img" parser's "init".
void img_parser_install_entries();
