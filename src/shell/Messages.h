#pragma once

#include "net/WorkerMessages.h"

// The numbers of the internal messages, command ids and main-window timers. Handlers switch on
// them, and they stay fixed because panels and controls all speak them.

// Internal messages.
inline constexpr unsigned MSG_CTRL_ENTER = 0x8001;
inline constexpr unsigned MSG_CTRL_LEAVE = 0x8002;
inline constexpr unsigned MSG_CTRL_RDOWN = 0x8003;
inline constexpr unsigned MSG_CTRL_RUP = 0x8004;
inline constexpr unsigned MSG_CANCEL_ALL = 0x8008;
inline constexpr unsigned MSG_COMPOSE_CHANGED = 0x8009;
inline constexpr unsigned MSG_LIST_ACTIVATE = 0x800a;
inline constexpr unsigned MSG_LOGGED_IN = 0x8019;
inline constexpr unsigned MSG_START_LOGIN = 0x801a;
inline constexpr unsigned MSG_SHOW_PANEL = 0x801b;
inline constexpr unsigned MSG_SHOW_FLOATING = 0x801c;
inline constexpr unsigned MSG_SEND_STARTED = 0x801d;
inline constexpr unsigned MSG_SEND_FINISHED = 0x801e;
inline constexpr unsigned MSG_DOWNLOAD_MODULE = 0x801f;
inline constexpr unsigned MSG_SEND_QUEUED = 0x8023;
inline constexpr unsigned MSG_SEND = 0x8024;
inline constexpr unsigned MSG_TRAY = 0x8026;
inline constexpr unsigned MSG_HELP = 0x802a;
inline constexpr unsigned MSG_LAYOUT = 0x802b;
inline constexpr unsigned MSG_LIST_HOVER = 0x802f;
inline constexpr unsigned MSG_REFRESH_LABELS = 0x8030;
inline constexpr unsigned MSG_MODE_LARGE = 0x8046;
inline constexpr unsigned MSG_MODE_POWER = 0x8047;

// Command ids.
inline constexpr unsigned CMD_NEW_MESSAGE = 1044;
inline constexpr unsigned CMD_CREATE_PANELS = 0x8014;
inline constexpr unsigned CMD_EXIT = 0x8018;
inline constexpr unsigned CMD_POLL_NOW = 0x8027;
inline constexpr unsigned CMD_LIST_MENU = 0x802c;
inline constexpr unsigned CMD_SELECT_ALL = 0x802d;
inline constexpr unsigned CMD_DESELECT_ALL = 0x802e;
inline constexpr unsigned CMD_SAVE_FOLLOW = 0x8031;
inline constexpr unsigned CMD_SAVE_PERSONAL = 0x8032;
inline constexpr unsigned CMD_ITEM_EDIT = 0x803c;
inline constexpr unsigned CMD_ITEM_ERASE = 0x803d;
inline constexpr unsigned CMD_ITEM_NEW = 0x803e;
inline constexpr unsigned CMD_DOCK = 0x8048;
inline constexpr unsigned CMD_SHOW = 0x8049;
inline constexpr unsigned CMD_CLOSE_APP = 5000;
// The tray menu's "notifications" check item: desktop notifications on or off.
inline constexpr unsigned CMD_NOTIFICATIONS = 0x8060;

// Timers of the main window.
inline constexpr unsigned TIMER_POLL = 1;
inline constexpr unsigned TIMER_STATUS_TEXT = 2;
inline constexpr unsigned TIMER_IDLE_CHECK = 6;
inline constexpr unsigned TIMER_SUBSCRIPTION = 10;
inline constexpr unsigned TIMER_NETWORK_AWAY = 11;
// The self-upgrade's waits: a module named while its worker is busy, a module file that cannot
// be replaced yet, and the steps before a restart.
inline constexpr unsigned TIMER_MODULE_RETRY = 12;
inline constexpr unsigned TIMER_MODULE_WRITE = 13;
inline constexpr unsigned TIMER_RESTART_STEP = 14;
// The window comes back over the browser a moment after a help page opens.
inline constexpr unsigned TIMER_HELP_PLACEMENT = 15;
