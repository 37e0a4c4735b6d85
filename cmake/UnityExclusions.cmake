# The CI build compiles each target in unity batches (CMAKE_UNITY_BUILD). A
# source whose file-local names (anonymous namespace, statics, test names)
# clash with another file of its target is compiled on its own: list it here
# under its target, path relative to the target's folder.

kelvra_unity_exclude(app_test
  global_filter_store_test.cpp
  kelvra_app_test.cpp
  menu_bar_extra_model_test.cpp)

kelvra_unity_exclude(blocking_enforcement_test
  domain_block_hosts_file_test.cpp
  privileged_domain_block_helper_client_test.cpp)

kelvra_unity_exclude(blocking_ui_core_test
  blocking_view_model_test.cpp)

kelvra_unity_exclude(categories_ui_test
  kelvra_rules_view_model_test.cpp)

kelvra_unity_exclude(demo_test
  demo_screen_time_data_service_test.cpp
  demo_session_generator_test.cpp)

kelvra_unity_exclude(export_automation_test
  automation_pending_export_request_test.cpp
  automation_pending_export_retry_test.cpp
  automation_scheduled_background_runner_test.cpp)

kelvra_unity_exclude(export_engine_test
  export_renderer_registry_test.cpp
  export_run_orchestrator_test.cpp)

kelvra_unity_exclude(export_settings_test
  export_settings_test.cpp
  scheduled_export_runner_test.cpp)

kelvra_unity_exclude(export_test
  export_streaming_test.cpp)

kelvra_unity_exclude(kelvra_app
  onboarding_model.cpp)

kelvra_unity_exclude(kelvra_blocking_enforcement
  domain_block_enforcer.cpp)

kelvra_unity_exclude(kelvra_categories_ui
  kelvra_projects_view_model.cpp
  kelvra_rules_view_model.cpp)

kelvra_unity_exclude(kelvra_cli
  handler_arguments.cpp
  handlers_usage.cpp)

kelvra_unity_exclude(kelvra_demo
  demo_browsing_history_service.cpp
  demo_time_series.cpp)

kelvra_unity_exclude(kelvra_export_settings
  export_settings.cpp
  external_api_destination.cpp)

kelvra_unity_exclude(kelvra_export_ui
  export_form.cpp
  preset_editor_model.cpp)

kelvra_unity_exclude(kelvra_input
  input_data_pruner.cpp)

kelvra_unity_exclude(kelvra_platform
  front_window/linux/xcb_front_window_source.cpp
  notifications/linux/freedesktop_notifier.cpp
  secure_input/linux/atspi_secure_input_source.cpp)

kelvra_unity_exclude(kelvra_platform_desktop
  linux/desktop_services_url_opener.cpp
  linux/file_manager_revealer.cpp
  linux/portal_folder_chooser.cpp)

kelvra_unity_exclude(kelvra_settings_ui
  interface_preferences.cpp
  settings_scaffold_model.cpp)

kelvra_unity_exclude(kelvra_telemetry_ui
  telemetry_settings_model.cpp)

kelvra_unity_exclude(kelvra_dashboards_ui
  kelvra_reports_view_model.cpp
  kelvra_review_view_model.cpp
  report_content.cpp)

kelvra_unity_exclude(kelvra_web_history
  web_history_archive_store.cpp)

kelvra_unity_exclude(settings_test
  cli_integration_service_test.cpp)

kelvra_unity_exclude(web_history_test
  history_database_cache_test.cpp
  sqlite_browsing_history_service_test.cpp
  web_history_archive_store_test.cpp)

kelvra_unity_exclude(ui_kit_test
  icons/symbol_set_test.cpp)

kelvra_unity_exclude(kelvra_platform
  front_window/linux/front_window_factory.cpp
  front_window/linux/gnome_shell_extension_installer.cpp
  front_window/linux/gnome_shell_front_window_source.cpp
  front_window/linux/kwin_front_window_source.cpp
  front_window/window_identity.cpp
  wayland/wlr_toplevel_list.cpp)

kelvra_unity_exclude(kelvra_platform
  app_control/linux/shell_app_window_controllers.cpp
  session/linux/logind_session_event_source.cpp)

kelvra_unity_exclude(app_test
  community_invite_test.cpp
  data_refresh_scheduler_test.cpp
  main_window_controller_test.cpp)

kelvra_unity_exclude(kelvra_ui_kit
  charts/trend_chart_layout.cpp)
