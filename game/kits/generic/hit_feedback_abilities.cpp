/*
 * Passes each damage callback on to the fighter's own controllers, as a popup carrying the amount
 * or as a flash lasting flash_duration.
 */
#include "game/kits/generic/hit_feedback_abilities.hpp"

#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/vfx_controller.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/damage_popup_ability", DamagePopupAbility);
ARENA_REGISTER_COMPONENT("scripts/abilities/hit_flash_ability", HitFlashAbility);

void DamagePopupAbility::on_damage_applied(double amount, ActorBody*, const Tags&) {
  ActorBody* body = get_body();
  if (!body) return;
  // Fighters need not have this controller: without one the hit shows no number. The flash below
  // treats a missing animation controller the same way.
  if (auto* vfx = body->controller<VfxController>())
    vfx->submit_request(VfxRequest::damage_popup(this, amount, body->get_presented_global_position()));
}

void HitFlashAbility::on_damage_applied(double, ActorBody*, const Tags&) {
  ActorBody* body = get_body();
  if (!body) return;
  if (auto* anim = body->controller<AnimationController>()) anim->request_flash(flash_duration);
}

}  // namespace game
