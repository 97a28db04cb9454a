// The platform's payment session around one chip-card transaction, on the
// kernel's reader channel.
#pragma once

// 0 or the platform's error.
int EmvInitPayment();
int EmvEndPayment();
