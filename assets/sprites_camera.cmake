# The camera background: the switch's two icons, the back-camera view's icon and the consent dialog.
quaffora_sprite(ui_icon_cam_on 256 256)
quaffora_sprite(ui_icon_cam_off 256 256)
quaffora_sprite(ui_icon_cam_back 256 256)
quaffora_sprite(ui_permission_dialog 920 720)
