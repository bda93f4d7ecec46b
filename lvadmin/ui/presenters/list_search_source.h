// The device list as the search window's source.
#pragma once

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/ui/presenters/search_progress.h"

namespace lv::ui {

class ListSearchSource : public SearchSource {
 public:
  explicit ListSearchSource(core::TDsList& list) : list_(list) {}
  void StartSearch(std::uint32_t target) override { list_.StartSearch(target); }
  void StopSearch() override { list_.StopSearch(); }
  bool SearchFinished() override { return list_.SearchFinished(); }
  std::size_t FoundCount() const override { return list_.FoundCount(); }
  _DS_INFO FoundDsInfo(std::size_t i) const override { return list_.FoundDsInfo(i); }

 private:
  core::TDsList& list_;
};

}  // namespace lv::ui
