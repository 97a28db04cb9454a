// The vocabulary of image-library indexes: a table of named, sized images.
#pragma once

#include "browser/tmlparse/bxml_dictionary.h"

enum iml_element : uint8_t { iml_element_table = 5, iml_element_img = 6 };
enum iml_attribute : uint8_t { iml_attr_name = 5, iml_attr_size = 6 };

extern const bxml_dictionary iml_dictionary;
