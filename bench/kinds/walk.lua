local s, p, h, l = 12345, 0, 0, 0
local function line200()
  h = p
end
local function line100()
  s = (s * 1103 + 12345) % 65536
  if s < 32768 then p = p + 1 else p = p - 1 end
  if p > h then line200() end
  if p < l then l = p end
end
for i = 1, 2000000 do
  line100()
end
print("result " .. (h * 1000 + l + p))
