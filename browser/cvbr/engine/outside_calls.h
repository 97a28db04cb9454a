// What call screens and terminal forms ask of the devices, of other
// applications and of the platform while they hand the terminal over; tests
// stand in for the calls the simulation cannot vary or a test must watch.
#pragma once

#include <cstdint>

struct app_inout_buffs;
struct iomsg_header;
struct pinentry_config;
struct pinentry_result;

struct outside_calls {
  int (*set_color_depth)(int use_default_bpp);
  int (*peripherals_close)(int disp);
  int (*peripherals_init)(int disp);
  int (*app_send_receive)(char* app_name, uint32_t timeout, app_inout_buffs* buffs);
  int (*pin_entry)(pinentry_config* cfg, pinentry_result* out, uint32_t timeout);
  void (*set_plugin_status)(const char* name, int status);
  int (*handle_sys_key)(int key);
  int (*random)(uint32_t* rnd);
  int (*request_header)(const iomsg_header* hdr, char* buff, int size);
};

// The calls in force: the real ones unless a test installed its own.
const outside_calls& outside();
// Installs `calls` (null: the real ones) and returns the previous ones
// (null when those were the real ones).
const outside_calls* outside_set(const outside_calls* calls);
