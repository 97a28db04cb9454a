// The card and kernel data gathered during a transaction, each item with its
// presence flag: what the kernel answered, kept until the page's variables
// are written from it.
#pragma once

#include <cstddef>
#include <cstdint>

// A value of exactly N bytes.
template <std::size_t N>
struct icc_fixed {
  uint8_t present;
  uint8_t value[N];
};

// A value of at most N bytes and its length.
template <std::size_t N>
struct icc_var {
  uint8_t present;
  uint16_t length;
  uint8_t value[N];
};

// A text shorter than N characters, terminated.
template <std::size_t N>
struct icc_text {
  uint8_t present;
  char value[N];
};

struct used_tags_from_icc {
  icc_text<17> ApplicationLabel;            // 50
  icc_text<17> PreferredName;               // 9F12
  icc_text<3> IssuerCodeTableIndex;         // 9F11, two hexadecimal digits
  icc_text<9> LanguagePreference;           // 5F2D
  icc_fixed<2> IssuerCountryCode;           // 5F28
  icc_var<19> Track2;                       // 57
  icc_var<10> Pan;                          // 5A
  icc_fixed<2> Aip;                         // 82
  icc_fixed<5> Tvr;                         // 95
  icc_text<28> CardholderName;              // 5F20
  icc_fixed<3> ExpiryDate;                  // 5F24
  icc_fixed<3> EffectiveDate;               // 5F25
  icc_fixed<1> PanSequenceNumber;           // 5F34
  icc_fixed<2> AppCurrencyCode;             // 9F42
  icc_fixed<1> AppCurrencyExponent;         // 9F44
  icc_fixed<2> AppVersion;                  // 9F08
  icc_fixed<2> ServiceCode;                 // 5F30
  icc_fixed<1> CaPublicKeyIndex;            // 8F
  icc_fixed<2> Auc;                         // 9F07
  icc_fixed<5> IacDefault;                  // 9F0D
  icc_fixed<5> IacDenial;                   // 9F0E
  icc_fixed<5> IacOnline;                   // 9F0F
  icc_var<32> IssuerAppData;                // 9F10
  icc_fixed<8> Cryptogram;                  // 9F26
  icc_fixed<1> Cid;                         // 9F27
  icc_fixed<3> CvmResults;                  // 9F34
  icc_var<252> CvmList;                     // 8E
  icc_fixed<2> Atc;                         // 9F36
  icc_fixed<4> UnpredictableNumber;         // 9F37
  icc_var<160> IssuerScriptResults;         // DF11
  uint8_t TermDecision;                     // DF29, DF31
  uint8_t GenerateAcCtrl;                   // DF29
  uint8_t OnlineProcessStatus;
  icc_fixed<1> TerminalType;                // 9F35
  icc_fixed<3> TerminalCaps;                // 9F33
  icc_fixed<5> TerminalAddCaps;             // 9F40
  icc_fixed<2> Tsi;                         // 9B
  icc_fixed<2> AuthRespCode;                // 8A
  uint8_t MandatoryCardPresence;
};
