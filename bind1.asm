
/work/wt-vars/build/edition/bin/x64/corvalis_rp2350_x64.so:     file format elf64-x86-64


Disassembly of section .text:

00000000300dc8f0 <fw::CallArguments::Bind(bool) const>:
    300dc8f0:	push   %r15
    300dc8f2:	mov    %rdi,%r15
    300dc8f5:	push   %r14
    300dc8f7:	push   %r13
    300dc8f9:	mov    %esi,%r13d
    300dc8fc:	push   %r12
    300dc8fe:	push   %rbp
    300dc8ff:	push   %rbx
    300dc900:	sub    $0x68,%rsp
    300dc904:	lea    0x2b6a2bd(%rip),%rcx        # 32c46bc8 <fw::g_Localvarcnt>
    300dc90b:	mov    (%rdi),%rax
    300dc90e:	movzbl %r13b,%edi
    300dc912:	mov    %edi,0x1c(%rsp)
    300dc916:	mov    (%rcx),%r10d
    300dc919:	lea    0x2b69940(%rip),%rcx        # 32c46260 <fw::SymBindings>
    300dc920:	mov    %rax,%r14
    300dc923:	movzbl 0x2a(%rax),%esi
    300dc927:	cmpq   $0x0,(%rcx)
    300dc92b:	mov    %esi,0x10(%rsp)
    300dc92f:	je     300dc943 <fw::CallArguments::Bind(bool) const+0x53>
    300dc931:	lea    0x2b6a298(%rip),%rbx        # 32c46bd0 <fw::g_LocalIndex>
    300dc938:	movslq (%rbx),%rcx
    300dc93b:	test   %ecx,%ecx
    300dc93d:	jne    300dcdf0 <fw::CallArguments::Bind(bool) const+0x500>
    300dc943:	mov    0x10(%rsp),%eax
    300dc947:	xor    %ebp,%ebp
    300dc949:	test   %eax,%eax
    300dc94b:	je     300dd561 <fw::CallArguments::Bind(bool) const+0xc71>
    300dc951:	lea    0x10(%r15),%r12
    300dc955:	mov    %r13d,0x20(%rsp)
    300dc95a:	mov    %r15,%rax
    300dc95d:	xor    %ebx,%ebx
    300dc95f:	mov    %r12,0x8(%rsp)
    300dc964:	mov    %r14,%r15
    300dc967:	mov    %rax,%r14
    300dc96a:	nopw   0x0(%rax,%rax,1)
    300dc970:	test   %bpl,%bpl
    300dc973:	je     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dc975:	movslq %ebx,%r12
    300dc978:	lea    (%r12,%r12,4),%rax
    300dc97c:	movzbl 0x34(%r15,%rax,1),%r13d
    300dc982:	mov    %r13d,%ebp
    300dc985:	shr    $0x2,%bpl
    300dc989:	and    $0x1,%ebp
    300dc98c:	je     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dc98e:	xor    %edx,%edx
    300dc990:	cmp    %ebx,0x8(%r14)
    300dc994:	cmovg  0x8(%rsp),%rdx
    300dc99a:	test   $0x70,%r13b
    300dc99e:	je     300dca88 <fw::CallArguments::Bind(bool) const+0x198>
    300dc9a4:	shr    $0x4,%r13b
    300dc9a8:	and    $0x7,%r13d
    300dc9ac:	cmp    $0x4,%r13d
    300dc9b0:	je     300dc9b8 <fw::CallArguments::Bind(bool) const+0xc8>
    300dc9b2:	cmp    $0x1,%r13d
    300dc9b6:	jne    300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dc9b8:	lea    (%r12,%r12,4),%rax
    300dc9bc:	movzbl 0x30(%r15,%rax,1),%r8d
    300dc9c2:	add    (%r15),%r8
    300dc9c5:	movzbl (%r8),%r9d
    300dc9c9:	mov    %r9d,%eax
    300dc9cc:	and    $0xfffffffc,%eax
    300dc9cf:	cmp    $0x4,%al
    300dc9d1:	je     300dcc20 <fw::CallArguments::Bind(bool) const+0x330>
    300dc9d7:	nopw   0x0(%rax,%rax,1)
    300dc9e0:	mov    %ebx,%esi
    300dc9e2:	mov    %r14,%rdi
    300dc9e5:	call   3005f140 <fw::CallArguments::BindOne(int) const>
    300dc9ea:	lea    0x2b6986f(%rip),%rax        # 32c46260 <fw::SymBindings>
    300dc9f1:	cmpq   $0x0,(%rax)
    300dc9f5:	je     300dca78 <fw::CallArguments::Bind(bool) const+0x188>
    300dc9fb:	lea    0x2b6a1ce(%rip),%rax        # 32c46bd0 <fw::g_LocalIndex>
    300dca02:	mov    (%rax),%edx
    300dca04:	test   %edx,%edx
    300dca06:	je     300dca78 <fw::CallArguments::Bind(bool) const+0x188>
    300dca08:	lea    0x2b69835(%rip),%rax        # 32c46244 <fw::SymTextLocals>
    300dca0f:	mov    (%rax),%edi
    300dca11:	test   %edi,%edi
    300dca13:	jne    300dca78 <fw::CallArguments::Bind(bool) const+0x188>
    300dca15:	lea    0x2b6a1ac(%rip),%rax        # 32c46bc8 <fw::g_Localvarcnt>
    300dca1c:	mov    0x10(%rsp),%ecx
    300dca20:	mov    $0xffffffff,%r10d
    300dca26:	xor    %ebp,%ebp
    300dca28:	lea    0x172715(%rip),%r8        # 3024f144 <fw::maxlocalvars>
    300dca2f:	mov    (%rax),%esi
    300dca31:	mov    0x1c(%rsp),%eax
    300dca35:	lea    -0x1(%rsi),%edi
    300dca38:	add    %edi,%eax
    300dca3a:	add    %ecx,%eax
    300dca3c:	sub    %ebx,%eax
    300dca3e:	cmp    (%r8),%eax
    300dca41:	jge    300dca50 <fw::CallArguments::Bind(bool) const+0x160>
    300dca43:	mov    $0x1,%ebp
    300dca48:	test   %esi,%esi
    300dca4a:	jne    300dcea0 <fw::CallArguments::Bind(bool) const+0x5b0>
    300dca50:	addq   $0x140,0x8(%rsp)
    300dca59:	add    $0x1,%ebx
    300dca5c:	cmp    %ebx,0x10(%rsp)
    300dca60:	jle    300dcaa0 <fw::CallArguments::Bind(bool) const+0x1b0>
    300dca62:	lea    0x2b6a15f(%rip),%rax        # 32c46bc8 <fw::g_Localvarcnt>
    300dca69:	mov    (%r14),%r15
    300dca6c:	mov    (%rax),%r10d
    300dca6f:	jmp    300dc970 <fw::CallArguments::Bind(bool) const+0x80>
    300dca74:	nopl   0x0(%rax)
    300dca78:	mov    $0xffffffff,%r10d
    300dca7e:	xor    %ebp,%ebp
    300dca80:	jmp    300dca50 <fw::CallArguments::Bind(bool) const+0x160>
    300dca82:	nopw   0x0(%rax,%rax,1)
    300dca88:	lea    0x1726b9(%rip),%rax        # 3024f148 <fw::DefaultType>
    300dca8f:	mov    (%rax),%r13d
    300dca92:	jmp    300dc9ac <fw::CallArguments::Bind(bool) const+0xbc>
    300dca97:	nopw   0x0(%rax,%rax,1)
    300dcaa0:	mov    0x20(%rsp),%r13d
    300dcaa5:	mov    %r14,%r15
    300dcaa8:	test   %bpl,%bpl
    300dcaab:	je     300dcb98 <fw::CallArguments::Bind(bool) const+0x2a8>
    300dcab1:	test   %r13b,%r13b
    300dcab4:	je     300dcb98 <fw::CallArguments::Bind(bool) const+0x2a8>
    300dcaba:	mov    (%r14),%r14
    300dcabd:	testb  $0x4,0x2f(%r14)
    300dcac2:	je     300dcb98 <fw::CallArguments::Bind(bool) const+0x2a8>
    300dcac8:	lea    0x2d01b91(%rip),%rax        # 32dde660 <fw::g_option_profiling>
    300dcacf:	mov    (%rax),%r13d
    300dcad2:	test   %r13d,%r13d
    300dcad5:	jne    300dcb98 <fw::CallArguments::Bind(bool) const+0x2a8>
    300dcadb:	lea    0x2b6a0ee(%rip),%rbx        # 32c46bd0 <fw::g_LocalIndex>
    300dcae2:	movzbl 0x2f(%r14),%ebp
    300dcae7:	test   $0x70,%bpl
    300dcaeb:	jne    300dd130 <fw::CallArguments::Bind(bool) const+0x840>
    300dcaf1:	lea    0x172650(%rip),%rax        # 3024f148 <fw::DefaultType>
    300dcaf8:	mov    (%rax),%ebp
    300dcafa:	cmp    $0x4,%ebp
    300dcafd:	je     300dcb04 <fw::CallArguments::Bind(bool) const+0x214>
    300dcaff:	cmp    $0x1,%ebp
    300dcb02:	jne    300dcb20 <fw::CallArguments::Bind(bool) const+0x230>
    300dcb04:	movzbl 0x2b(%r14),%eax
    300dcb09:	add    (%r14),%rax
    300dcb0c:	mov    %rax,%r9
    300dcb0f:	movzbl (%rax),%eax
    300dcb12:	mov    %eax,%edx
    300dcb14:	and    $0xfffffffc,%edx
    300dcb17:	cmp    $0x4,%dl
    300dcb1a:	je     300dd190 <fw::CallArguments::Bind(bool) const+0x8a0>
    300dcb20:	movslq (%rbx),%rcx
    300dcb23:	xor    %eax,%eax
    300dcb25:	test   %r10d,%r10d
    300dcb28:	js     300dcba9 <fw::CallArguments::Bind(bool) const+0x2b9>
    300dcb2a:	lea    0x2b695af(%rip),%rsi        # 32c460e0 <fw::SymBindEvent>
    300dcb31:	mov    (%rsi),%ebx
    300dcb33:	lea    0x1(%rbx),%edx
    300dcb36:	mov    %edx,(%rsi)
    300dcb38:	cmp    $0x4f,%ecx
    300dcb3b:	jg     300dcb57 <fw::CallArguments::Bind(bool) const+0x267>
    300dcb3d:	lea    0x2b6721c(%rip),%rdi        # 32c43d60 <fw::SymLevelState>
    300dcb44:	movslq %ecx,%rsi
    300dcb47:	testb  $0x1,(%rdi,%rsi,1)
    300dcb4b:	je     300dcb57 <fw::CallArguments::Bind(bool) const+0x267>
    300dcb4d:	lea    0x2b695ac(%rip),%rdi        # 32c46100 <fw::SymLevelGen>
    300dcb54:	mov    %edx,(%rdi,%rsi,4)
    300dcb57:	lea    0x2b69e72(%rip),%rdx        # 32c469d0 <fw::g_VarIndex>
    300dcb5e:	mov    %r10d,(%rdx)
    300dcb61:	lea    0x2b69e64(%rip),%rdx        # 32c469cc <fw::emptyarray>
    300dcb68:	movb   $0x0,(%rdx)
    300dcb6b:	lea    0x2b69e52(%rip),%rdx        # 32c469c4 <fw::g_StructMemberOffset>
    300dcb72:	movl   $0x0,(%rdx)
    300dcb78:	lea    0x2b69e41(%rip),%rdx        # 32c469c0 <fw::g_StructMemberSize>
    300dcb7f:	movl   $0x0,(%rdx)
    300dcb85:	lea    0x2b69e3c(%rip),%rdx        # 32c469c8 <fw::g_StructMemberType>
    300dcb8c:	movl   $0x0,(%rdx)
    300dcb92:	jmp    300dcba9 <fw::CallArguments::Bind(bool) const+0x2b9>
    300dcb94:	nopl   0x0(%rax)
    300dcb98:	lea    0x2b6a031(%rip),%rax        # 32c46bd0 <fw::g_LocalIndex>
    300dcb9f:	movslq (%rax),%rcx
    300dcba2:	xor    %eax,%eax
    300dcba4:	test   %r10d,%r10d
    300dcba7:	jns    300dcb2a <fw::CallArguments::Bind(bool) const+0x23a>
    300dcba9:	mov    (%r15),%r14
    300dcbac:	test   %ecx,%ecx
    300dcbae:	je     300dcc0c <fw::CallArguments::Bind(bool) const+0x31c>
    300dcbb0:	lea    0x2b671a9(%rip),%rdi        # 32c43d60 <fw::SymLevelState>
    300dcbb7:	movzbl %cl,%esi
    300dcbba:	testb  $0x1,(%rdi,%rsi,1)
    300dcbbe:	jne    300dcc0c <fw::CallArguments::Bind(bool) const+0x31c>
    300dcbc0:	xor    %edx,%edx
    300dcbc2:	cmp    $0x4f,%ecx
    300dcbc5:	jg     300dcbf6 <fw::CallArguments::Bind(bool) const+0x306>
    300dcbc7:	lea    0x2b69676(%rip),%r8        # 32c46244 <fw::SymTextLocals>
    300dcbce:	mov    (%r8),%r8d
    300dcbd1:	test   %r8d,%r8d
    300dcbd4:	jne    300dcbf6 <fw::CallArguments::Bind(bool) const+0x306>
    300dcbd6:	lea    0x2b69663(%rip),%rdx        # 32c46240 <fw::SymBindGenG>
    300dcbdd:	mov    (%rdx),%r8d
    300dcbe0:	lea    0x2b69519(%rip),%rdx        # 32c46100 <fw::SymLevelGen>
    300dcbe7:	mov    (%rdx,%rcx,4),%edx
    300dcbea:	shl    $0x20,%rcx
    300dcbee:	lea    0x1(%r8,%rdx,1),%edx
    300dcbf3:	or     %rcx,%rdx
    300dcbf6:	cmp    %rdx,0xf0(%r14)
    300dcbfd:	setne  %cl
    300dcc00:	add    %ecx,%ecx
    300dcc02:	mov    %cl,(%rdi,%rsi,1)
    300dcc05:	mov    %rdx,0xf0(%r14)
    300dcc0c:	add    $0x68,%rsp
    300dcc10:	pop    %rbx
    300dcc11:	pop    %rbp
    300dcc12:	pop    %r12
    300dcc14:	pop    %r13
    300dcc16:	pop    %r14
    300dcc18:	pop    %r15
    300dcc1a:	ret
    300dcc1b:	nopl   0x0(%rax,%rax,1)
    300dcc20:	mov    %r9d,%esi
    300dcc23:	movzbl 0x1(%r8),%edi
    300dcc28:	lea    0xa3211(%rip),%rax        # 3017fe40 <fw::symdigit>
    300dcc2f:	and    $0x2,%esi
    300dcc32:	and    $0x1,%r9d
    300dcc36:	movzwl (%rax,%rdi,2),%edi
    300dcc3a:	jne    300dcc55 <fw::CallArguments::Bind(bool) const+0x365>
    300dcc3c:	add    $0x1,%edi
    300dcc3f:	mov    %edi,%r9d
    300dcc42:	shl    $0x6,%r9d
    300dcc46:	sub    %edi,%r9d
    300dcc49:	movzbl 0x2(%r8),%edi
    300dcc4e:	movzwl (%rax,%rdi,2),%edi
    300dcc52:	add    %r9d,%edi
    300dcc55:	lea    0x2b695f0(%rip),%rax        # 32c4624c <fw::SymCanonLibBase>
    300dcc5c:	mov    (%rax),%eax
    300dcc5e:	test   %sil,%sil
    300dcc61:	jne    300dcde0 <fw::CallArguments::Bind(bool) const+0x4f0>
    300dcc67:	cmp    %eax,%edi
    300dcc69:	jge    300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dcc6f:	lea    0x2b695e2(%rip),%rsi        # 32c46258 <fw::SymCanonOf>
    300dcc76:	movslq %edi,%rax
    300dcc79:	mov    (%rsi),%rsi
    300dcc7c:	movzwl (%rsi,%rax,2),%eax
    300dcc80:	test   %eax,%eax
    300dcc82:	je     300dce68 <fw::CallArguments::Bind(bool) const+0x578>
    300dcc88:	sub    $0x1,%eax
    300dcc8b:	lea    0x2b695ce(%rip),%rcx        # 32c46260 <fw::SymBindings>
    300dcc92:	movslq %eax,%rsi
    300dcc95:	shl    $0x4,%rsi
    300dcc99:	mov    (%rcx),%rdi
    300dcc9c:	add    %rdi,%rsi
    300dcc9f:	je     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dcca5:	cmpb   $0x0,0x6(%rsi)
    300dcca9:	je     300dccbe <fw::CallArguments::Bind(bool) const+0x3ce>
    300dccab:	lea    0x2b3546e(%rip),%rax        # 32c12120 <fw::g_structcnt>
    300dccb2:	mov    (%rax),%r9d
    300dccb5:	test   %r9d,%r9d
    300dccb8:	jne    300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dccbe:	cmpb   $0x1f,0x7(%rsi)
    300dccc2:	ja     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dccc8:	cmpw   $0xffff,0x4(%rsi)
    300dcccd:	jne    300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dccd3:	movswq 0x2(%rsi),%r9
    300dccd8:	cmp    $0xffff,%r9w
    300dccdd:	je     300dccff <fw::CallArguments::Bind(bool) const+0x40f>
    300dccdf:	lea    0x170c5a(%rip),%rax        # 3024d940 <fw::g_slotrec>
    300dcce6:	mov    (%rax,%r9,8),%rax
    300dccea:	movzbl 0x21(%rax),%r9d
    300dccef:	lea    0x2b69eda(%rip),%rax        # 32c46bd0 <fw::g_LocalIndex>
    300dccf6:	cmp    (%rax),%r9d
    300dccf9:	jge    300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dccff:	lea    (%r12,%r12,4),%rax
    300dcd03:	add    %r15,%rax
    300dcd06:	movzbl 0x32(%rax),%r9d
    300dcd0b:	and    $0x10,%r9d
    300dcd0f:	or     %r13d,%r9d
    300dcd12:	mov    %r9b,0x28(%rsp)
    300dcd17:	movzbl 0x34(%rax),%eax
    300dcd1b:	mov    %eax,%r9d
    300dcd1e:	shr    $0x3,%r9b
    300dcd22:	shl    $0x7,%r9d
    300dcd26:	mov    %r9b,0x30(%rsp)
    300dcd2b:	test   %rdx,%rdx
    300dcd2e:	je     300dcec0 <fw::CallArguments::Bind(bool) const+0x5d0>
    300dcd34:	and    $0x3,%eax
    300dcd37:	cmpq   $0x0,0x8(%rdx)
    300dcd3c:	je     300dd160 <fw::CallArguments::Bind(bool) const+0x870>
    300dcd42:	movzbl 0x18(%rdx),%r9d
    300dcd47:	cmp    %r9d,%r13d
    300dcd4a:	je     300dd47a <fw::CallArguments::Bind(bool) const+0xb8a>
    300dcd50:	mov    %r10d,0x48(%rsp)
    300dcd55:	mov    %rsi,0x40(%rsp)
    300dcd5a:	mov    %r8,0x38(%rsp)
    300dcd5f:	cmp    $0x2,%al
    300dcd61:	je     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dcd67:	mov    %rdx,%rdi
    300dcd6a:	call   300ffc70 <fw::Variable::Get() const>
    300dcd6f:	mov    0x38(%rsp),%r8
    300dcd74:	mov    0x40(%rsp),%rsi
    300dcd79:	mov    0x48(%rsp),%r10d
    300dcd7e:	test   %rdx,%rdx
    300dcd81:	je     300dd171 <fw::CallArguments::Bind(bool) const+0x881>
    300dcd87:	test   $0x5,%dl
    300dcd8a:	je     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dcd90:	mov    %rdx,%rdi
    300dcd93:	and    $0x82,%edi
    300dcd99:	cmp    $0x4,%r13d
    300dcd9d:	je     300dd534 <fw::CallArguments::Bind(bool) const+0xc44>
    300dcda3:	test   %rdi,%rdi
    300dcda6:	jne    3002ae8c <fw::CallArguments::Bind(bool) const [clone .cold]>
    300dcdac:	movq   %rax,%xmm0
    300dcdb1:	cmp    $0x1,%rdx
    300dcdb5:	je     300dcdc0 <fw::CallArguments::Bind(bool) const+0x4d0>
    300dcdb7:	pxor   %xmm0,%xmm0
    300dcdbb:	cvtsi2sd %rax,%xmm0
    300dcdc0:	lea    0x2b69499(%rip),%rax        # 32c46260 <fw::SymBindings>
    300dcdc7:	movb   $0x0,0x38(%rsp)
    300dcdcc:	movq   %xmm0,%rcx
    300dcdd1:	xor    %r11d,%r11d
    300dcdd4:	mov    (%rax),%rdi
    300dcdd7:	jmp    300dceca <fw::CallArguments::Bind(bool) const+0x5da>
    300dcddc:	nopl   0x0(%rax)
    300dcde0:	add    %eax,%edi
    300dcde2:	lea    0x2b69467(%rip),%rax        # 32c46250 <fw::SymCanonCount>
    300dcde9:	mov    (%rax),%eax
    300dcdeb:	jmp    300dcc67 <fw::CallArguments::Bind(bool) const+0x377>
    300dcdf0:	lea    0x2b6944d(%rip),%rdx        # 32c46244 <fw::SymTextLocals>
    300dcdf7:	mov    (%rdx),%r11d
    300dcdfa:	test   %r11d,%r11d
    300dcdfd:	jne    300dc943 <fw::CallArguments::Bind(bool) const+0x53>
    300dce03:	lea    (%rdi,%r10,1),%edx
    300dce07:	add    %esi,%edx
    300dce09:	lea    0x172334(%rip),%rsi        # 3024f144 <fw::maxlocalvars>
    300dce10:	cmp    (%rsi),%edx
    300dce12:	jge    300dc943 <fw::CallArguments::Bind(bool) const+0x53>
    300dce18:	mov    $0x1,%ebp
    300dce1d:	test   %r10d,%r10d
    300dce20:	jne    300dd598 <fw::CallArguments::Bind(bool) const+0xca8>
    300dce26:	mov    0x10(%rsp),%esi
    300dce2a:	test   %esi,%esi
    300dce2c:	jne    300dc951 <fw::CallArguments::Bind(bool) const+0x61>
    300dce32:	test   %r13b,%r13b
    300dce35:	je     300dce5c <fw::CallArguments::Bind(bool) const+0x56c>
    300dce37:	test   %bpl,%bpl
    300dce3a:	je     300dce5c <fw::CallArguments::Bind(bool) const+0x56c>
    300dce3c:	testb  $0x4,0x2f(%rax)
    300dce40:	je     300dce5c <fw::CallArguments::Bind(bool) const+0x56c>
    300dce42:	lea    0x2d01817(%rip),%rdx        # 32dde660 <fw::g_option_profiling>
    300dce49:	mov    $0xffffffff,%r10d
    300dce4f:	mov    (%rdx),%edx
    300dce51:	test   %edx,%edx
    300dce53:	je     300dcae2 <fw::CallArguments::Bind(bool) const+0x1f2>
    300dce59:	mov    %rax,%r14
    300dce5c:	xor    %eax,%eax
    300dce5e:	jmp    300dcbb0 <fw::CallArguments::Bind(bool) const+0x2c0>
    300dce63:	nopl   0x0(%rax,%rax,1)
    300dce68:	mov    %r10d,0x38(%rsp)
    300dce6d:	mov    %rdx,0x30(%rsp)
    300dce72:	mov    %r8,0x28(%rsp)
    300dce77:	call   300fa480 <fw::SymCanonNew(int)>
    300dce7c:	mov    0x28(%rsp),%r8
    300dce81:	mov    0x30(%rsp),%rdx
    300dce86:	test   %eax,%eax
    300dce88:	mov    0x38(%rsp),%r10d
    300dce8d:	js     300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dce93:	jmp    300dcc8b <fw::CallArguments::Bind(bool) const+0x39b>
    300dce98:	nopl   0x0(%rax,%rax,1)
    300dcea0:	lea    0x170a99(%rip),%rax        # 3024d940 <fw::g_slotrec>
    300dcea7:	movslq %edi,%rdi
    300dceaa:	mov    (%rax,%rdi,8),%rax
    300dceae:	movzbl 0x21(%rax),%eax
    300dceb2:	cmp    %eax,%edx
    300dceb4:	setge  %bpl
    300dceb8:	jmp    300dca50 <fw::CallArguments::Bind(bool) const+0x160>
    300dcebd:	nopl   (%rax)
    300dcec0:	movb   $0x0,0x38(%rsp)
    300dcec5:	xor    %r11d,%r11d
    300dcec8:	xor    %ecx,%ecx
    300dceca:	lea    (%r12,%r12,4),%rax
    300dcece:	mov    %rsi,%r13
    300dced1:	movsbl 0x33(%r15,%rax,1),%edx
    300dced7:	lea    0x170a1a(%rip),%rax        # 3024d8f8 <fw::g_StructArg>
    300dcede:	sub    %rdi,%r13
    300dcee1:	sar    $0x4,%r13
    300dcee5:	mov    %edx,(%rax)
    300dcee7:	lea    0x2b69cda(%rip),%rax        # 32c46bc8 <fw::g_Localvarcnt>
    300dceee:	mov    %r13d,%edx
    300dcef1:	movzwl 0x2(%rsi),%r15d
    300dcef6:	mov    (%rax),%r12d
    300dcef9:	cmp    $0xffff,%r15w
    300dcefe:	je     300dd0c0 <fw::CallArguments::Bind(bool) const+0x7d0>
    300dcf04:	lea    0x170a35(%rip),%rax        # 3024d940 <fw::g_slotrec>
    300dcf0b:	movswq %r15w,%rdx
    300dcf0f:	mov    (%rax,%rdx,8),%rdx
    300dcf13:	test   %r12d,%r12d
    300dcf16:	lea    0x1f(%r12),%edi
    300dcf1b:	lea    0x2b69abe(%rip),%rsi        # 32c469e0 <fw::g_varmem>
    300dcf22:	cmovns %r12d,%edi
    300dcf26:	sar    $0x5,%edi
    300dcf29:	movslq %edi,%r8
    300dcf2c:	cmpq   $0x0,0xc8(%rsi,%r8,8)
    300dcf35:	je     300dd43e <fw::CallArguments::Bind(bool) const+0xb4e>
    300dcf3b:	movslq %r12d,%r9
    300dcf3e:	movdqu (%rdx),%xmm3
    300dcf42:	mov    0x30(%rsp),%edi
    300dcf46:	pxor   %xmm0,%xmm0
    300dcf4a:	mov    (%rax,%r9,8),%rsi
    300dcf4e:	lea    0x2b69c7b(%rip),%rax        # 32c46bd0 <fw::g_LocalIndex>
    300dcf55:	movzwl %r13w,%r8d
    300dcf59:	shl    $0x18,%edi
    300dcf5c:	movups %xmm3,(%rsi)
    300dcf5f:	movdqu 0x10(%rdx),%xmm4
    300dcf64:	mov    (%rax),%edx
    300dcf66:	mov    %rcx,0x38(%rsi)
    300dcf6a:	shl    $0x8,%edx
    300dcf6d:	movl   $0x0,0x34(%rsi)
    300dcf74:	or     %edi,%edx
    300dcf76:	movzbl 0x28(%rsp),%edi
    300dcf7b:	movups %xmm4,0x10(%rsi)
    300dcf7f:	or     %r11d,%edx
    300dcf82:	lea    0x2b692d7(%rip),%r11        # 32c46260 <fw::SymBindings>
    300dcf89:	movups %xmm0,0x24(%rsi)
    300dcf8d:	or     %edi,%edx
    300dcf8f:	movslq %r13d,%rdi
    300dcf92:	shl    $0x4,%rdi
    300dcf96:	add    (%r11),%rdi
    300dcf99:	mov    %edx,0x20(%rsi)
    300dcf9c:	movzwl 0x2(%rdi),%r11d
    300dcfa1:	shl    $0x10,%r11d
    300dcfa5:	or     %r11d,%r8d
    300dcfa8:	lea    0x2b66231(%rip),%r11        # 32c431e0 <fw::SymLocalLinks>
    300dcfaf:	mov    %r8d,(%r11,%r9,4)
    300dcfb3:	mov    %r12w,0x2(%rdi)
    300dcfb8:	xor    %edi,%edi
    300dcfba:	cmpb   $0x0,0x38(%rsp)
    300dcfbf:	cmove  %rdi,%rcx
    300dcfc3:	movslq (%rax),%rax
    300dcfc6:	cmp    $0xffff,%r15w
    300dcfcb:	jne    300dd0a8 <fw::CallArguments::Bind(bool) const+0x7b8>
    300dcfd1:	cmp    $0x4f,%eax
    300dcfd4:	jg     300dd076 <fw::CallArguments::Bind(bool) const+0x786>
    300dcfda:	lea    0x2b66d7f(%rip),%rdi        # 32c43d60 <fw::SymLevelState>
    300dcfe1:	testb  $0x1,(%rdi,%rax,1)
    300dcfe5:	jne    300dd0b4 <fw::CallArguments::Bind(bool) const+0x7c4>
    300dcfeb:	shl    $0x10,%r13d
    300dcfef:	shl    $0x20,%rdx
    300dcff3:	lea    0x2b69246(%rip),%rdi        # 32c46240 <fw::SymBindGenG>
    300dcffa:	lea    0x2b690ff(%rip),%r15        # 32c46100 <fw::SymLevelGen>
    300dd001:	or     %r12d,%r13d
    300dd004:	or     %r13,%rdx
    300dd007:	mov    (%rdi),%r9d
    300dd00a:	mov    %rcx,%rdi
    300dd00d:	add    (%r15,%rax,4),%r9d
    300dd011:	mov    %rdx,%r8
    300dd014:	shr    $0x3,%rdi
    300dd018:	shr    $0x10,%r8
    300dd01c:	xor    %r9d,%r8d
    300dd01f:	xor    %r8d,%edi
    300dd022:	lea    0x2b670b7(%rip),%r8        # 32c440e0 <fw::SymLevelSteps>
    300dd029:	movzbl %dil,%edi
    300dd02d:	mov    %rdi,%r11
    300dd030:	shl    $0x5,%r11
    300dd034:	add    %r8,%r11
    300dd037:	cmp    0x10(%r11),%r9d
    300dd03b:	je     300dd13c <fw::CallArguments::Bind(bool) const+0x84c>
    300dd041:	lea    0x2b69098(%rip),%r13        # 32c460e0 <fw::SymBindEvent>
    300dd048:	shl    $0x5,%rdi
    300dd04c:	add    %rdi,%r8
    300dd04f:	mov    0x0(%r13),%r11d
    300dd053:	mov    %rdx,(%r8)
    300dd056:	mov    %rcx,0x8(%r8)
    300dd05a:	add    $0x1,%r11d
    300dd05e:	mov    %r9d,0x10(%r8)
    300dd062:	mov    %r11d,0x0(%r13)
    300dd066:	mov    %r11d,0x14(%r8)
    300dd06a:	movq   $0x0,0x18(%r8)
    300dd072:	mov    %r11d,(%r15,%rax,4)
    300dd076:	lea    0x2b69b4b(%rip),%rax        # 32c46bc8 <fw::g_Localvarcnt>
    300dd07d:	add    $0x1,%r12d
    300dd081:	mov    %r12d,(%rax)
    300dd084:	lea    0x2b69b39(%rip),%rax        # 32c46bc4 <fw::g_localpeak>
    300dd08b:	cmp    (%rax),%r12d
    300dd08e:	jle    300dd093 <fw::CallArguments::Bind(bool) const+0x7a3>
    300dd090:	mov    %r12d,(%rax)
    300dd093:	test   %rsi,%rsi
    300dd096:	jne    300dca50 <fw::CallArguments::Bind(bool) const+0x160>
    300dd09c:	jmp    300dc9e0 <fw::CallArguments::Bind(bool) const+0xf0>
    300dd0a1:	nopl   0x0(%rax)
    300dd0a8:	cmp    $0x4f,%eax
    300dd0ab:	jg     300dd076 <fw::CallArguments::Bind(bool) const+0x786>
    300dd0ad:	lea    0x2b66cac(%rip),%rdi        # 32c43d60 <fw::SymLevelState>
    300dd0b4:	movb   $0x1,(%rdi,%rax,1)
    300dd0b8:	jmp    300dd076 <fw::CallArguments::Bind(bool) const+0x786>
    300dd0ba:	nopw   0x0(%rax,%rax,1)
    300dd0c0:	mov    %r13,%rax
    300dd0c3:	lea    0x2b693f6(%rip),%r9        # 32c464c0 <fw::g_LocalSpellings>
    300dd0ca:	lea    0x1(%r13),%edi
    300dd0ce:	and    $0x1f,%eax
    300dd0d1:	lea    (%rax,%rax,4),%rax
    300dd0d5:	shl    $0x3,%rax
    300dd0d9:	lea    (%r9,%rax,1),%rsi
    300dd0dd:	cmp    %edi,(%rsi)
    300dd0df:	jne    300dd0f3 <fw::CallArguments::Bind(bool) const+0x803>
    300dd0e1:	lea    0x2b69158(%rip),%rdi        # 32c46240 <fw::SymBindGenG>
    300dd0e8:	mov    (%rdi),%edi
    300dd0ea:	cmp    %edi,0x4(%rsi)
    300dd0ed:	je     300dd523 <fw::CallArguments::Bind(bool) const+0xc33>
    300dd0f3:	mov    %edx,%esi
    300dd0f5:	mov    %r8,%rdi
    300dd0f8:	mov    %r10d,0x50(%rsp)
    300dd0fd:	mov    %r11d,0x48(%rsp)
    300dd102:	mov    %rcx,0x40(%rsp)
    300dd107:	call   300fd1c0 <fw::SpellLocalName(unsigned char const*, int)>
    300dd10c:	mov    0x50(%rsp),%r10d
    300dd111:	mov    0x48(%rsp),%r11d
    300dd116:	mov    %rax,%rdx
    300dd119:	mov    0x40(%rsp),%rcx
    300dd11e:	lea    0x17081b(%rip),%rax        # 3024d940 <fw::g_slotrec>
    300dd125:	jmp    300dcf13 <fw::CallArguments::Bind(bool) const+0x623>
    300dd12a:	nopw   0x0(%rax,%rax,1)
    300dd130:	shr    $0x4,%bpl
    300dd134:	and    $0x7,%ebp
    300dd137:	jmp    300dcafa <fw::CallArguments::Bind(bool) const+0x20a>
    300dd13c:	cmp    (%r11),%rdx
    300dd13f:	jne    300dd041 <fw::CallArguments::Bind(bool) const+0x751>
    300dd145:	cmp    0x8(%r11),%rcx
    300dd149:	jne    300dd041 <fw::CallArguments::Bind(bool) const+0x751>
    300dd14f:	mov    0x14(%r11),%edx
    300dd153:	mov    %edx,(%r15,%rax,4)
    300dd157:	jmp    300dd076 <fw::CallArguments::Bind(bool) const+0x786>
    300dd15c:	nopl   0x0(%rax)
    300dd160:	mov    0x20(%rdx),%rax
    300dd164:	mov    0x28(%rdx),%rdx
    300dd168:	test   %rdx,%rdx
    300dd16b:	jne    300dcd87 <fw::CallArguments::Bind(bool) const+0x497>
    300dd171:	lea    0x2b690e8(%rip),%rax        # 32c46260 <fw::SymBindings>
    300dd178:	movb   $0x0,0x38(%rsp)
    300dd17d:	xor    %r11d,%r11d
    300dd180:	xor    %ecx,%ecx
    300dd182:	mov    (%rax),%rdi
    300dd185:	jmp    300dceca <fw::CallArguments::Bind(bool) const+0x5da>
    300dd18a:	nopw   0x0(%rax,%rax,1)
    300dd190:	movzbl 0x1(%r9),%esi
    300dd195:	mov    %eax,%ecx
    300dd197:	lea    0xa2ca2(%rip),%rdx        # 3017fe40 <fw::symdigit>
    300dd19e:	and    $0x2,%ecx
    300dd1a1:	movzwl (%rdx,%rsi,2),%edi
    300dd1a5:	test   $0x1,%al
    300dd1a7:	jne    300dd1be <fw::CallArguments::Bind(bool) const+0x8ce>
    300dd1a9:	add    $0x1,%edi
    300dd1ac:	movzbl 0x2(%r9),%esi
    300dd1b1:	mov    %edi,%eax
    300dd1b3:	shl    $0x6,%eax
    300dd1b6:	sub    %edi,%eax
    300dd1b8:	movzwl (%rdx,%rsi,2),%edi
    300dd1bc:	add    %eax,%edi
    300dd1be:	lea    0x2b69087(%rip),%rax        # 32c4624c <fw::SymCanonLibBase>
    300dd1c5:	mov    (%rax),%eax
    300dd1c7:	test   %cl,%cl
    300dd1c9:	jne    300dd513 <fw::CallArguments::Bind(bool) const+0xc23>
    300dd1cf:	cmp    %edi,%eax
    300dd1d1:	jle    300dcb20 <fw::CallArguments::Bind(bool) const+0x230>
    300dd1d7:	lea    0x2b699ea(%rip),%rax        # 32c46bc8 <fw::g_Localvarcnt>
    300dd1de:	lea    0x2b69073(%rip),%rdx        # 32c46258 <fw::SymCanonOf>
    300dd1e5:	mov    (%rax),%eax
    300dd1e7:	mov    (%rdx),%rdx
    300dd1ea:	mov    %eax,0x8(%rsp)
    300dd1ee:	movslq %edi,%rax
    300dd1f1:	movzwl (%rdx,%rax,2),%eax
    300dd1f5:	test   %eax,%eax
    300dd1f7:	je     300dd572 <fw::CallArguments::Bind(bool) const+0xc82>
    300dd1fd:	sub    $0x1,%eax
    300dd200:	cltq
    300dd202:	lea    0x2b69057(%rip),%rcx        # 32c46260 <fw::SymBindings>
    300dd209:	shl    $0x4,%rax
    300dd20d:	mov    %rax,%r11
    300dd210:	add    (%rcx),%rax
    300dd213:	je     300dd69d <fw::CallArguments::Bind(bool) const+0xdad>
    300dd219:	cmpb   $0x0,0x6(%rax)
    300dd21d:	je     300dd232 <fw::CallArguments::Bind(bool) const+0x942>
    300dd21f:	lea    0x2b34efa(%rip),%rdx        # 32c12120 <fw::g_structcnt>
    300dd226:	mov    (%rdx),%r12d
    300dd229:	test   %r12d,%r12d
    300dd22c:	jne    300dcb20 <fw::CallArguments::Bind(bool) const+0x230>
    300dd232:	cmpb   $0x1f,0x7(%rax)
    300dd236:	ja     300dcb20 <fw::CallArguments::Bind(bool) const+0x230>
    300dd23c:	movswq 0x2(%rax),%rsi
    300dd241:	cmp    $0xffff,%si
    300dd245:	jne    300dd41d <fw::CallArguments::Bind(bool) const+0xb2d>
    300dd24b:	lea    0x1706ee(%rip),%rdx        # 3024d940 <fw::g_slotrec>
    300dd252:	movzbl 0x2d(%r14),%ecx
    300dd257:	movsbl 0x2e(%r14),%esi
    300dd25c:	movzbl 0x2f(%r14),%r13d
    300dd261:	mov    %r11,%r14
    300dd264:	and    $0x10,%ecx
    300dd267:	sar    $0x4,%r14
    300dd26b:	or     %ebp,%ecx
    300dd26d:	shr    $0x3,%r13b
    300dd271:	mov    %r14d,%edi
    300dd274:	movzbl %cl,%r8d
    300dd278:	lea    0x170679(%rip),%rcx        # 3024d8f8 <fw::g_StructArg>
    300dd27f:	shl    $0x7,%r13d
    300dd283:	mov    %esi,(%rcx)
    300dd285:	lea    0x2b6993c(%rip),%rcx        # 32c46bc8 <fw::g_Localvarcnt>
    300dd28c:	mov    (%rcx),%ebp
    300dd28e:	movzwl 0x2(%rax),%ecx
    300dd292:	cmp    $0xffff,%cx
    300dd296:	je     300dd496 <fw::CallArguments::Bind(bool) const+0xba6>
    300dd29c:	movswq %cx,%rax
    300dd2a0:	mov    (%rdx,%rax,8),%r12
    300dd2a4:	test   %ebp,%ebp
    300dd2a6:	lea    0x1f(%rbp),%edi
    300dd2a9:	lea    0x2b69730(%rip),%rax        # 32c469e0 <fw::g_varmem>
    300dd2b0:	cmovns %ebp,%edi
    300dd2b3:	sar    $0x5,%edi
    300dd2b6:	movslq %edi,%rsi
    300dd2b9:	cmpq   $0x0,0xc8(%rax,%rsi,8)
    300dd2c2:	je     300dd5b9 <fw::CallArguments::Bind(bool) const+0xcc9>
    300dd2c8:	movslq %ebp,%rsi
    300dd2cb:	shl    $0x18,%r13d
    300dd2cf:	pxor   %xmm0,%xmm0
    300dd2d3:	movzwl %r14w,%edi
    300dd2d7:	mov    (%rdx,%rsi,8),%rax
    300dd2db:	mov    (%rbx),%edx
    300dd2dd:	movdqu (%r12),%xmm5
    300dd2e3:	shl    $0x8,%edx
    300dd2e6:	or     %edx,%r13d
    300dd2e9:	lea    0x2b68f70(%rip),%rdx        # 32c46260 <fw::SymBindings>
    300dd2f0:	movups %xmm5,(%rax)
    300dd2f3:	movdqu 0x10(%r12),%xmm6
    300dd2fa:	or     %r8d,%r13d
    300dd2fd:	movl   $0x0,0x34(%rax)
    300dd304:	add    (%rdx),%r11
    300dd307:	mov    %r13d,0x20(%rax)
    300dd30b:	movq   $0x0,0x38(%rax)
    300dd313:	movups %xmm6,0x10(%rax)
    300dd317:	movups %xmm0,0x24(%rax)
    300dd31b:	movzwl 0x2(%r11),%edx
    300dd320:	shl    $0x10,%edx
    300dd323:	or     %edi,%edx
    300dd325:	lea    0x2b65eb4(%rip),%rdi        # 32c431e0 <fw::SymLocalLinks>
    300dd32c:	cmp    $0xffff,%cx
    300dd330:	mov    %edx,(%rdi,%rsi,4)
    300dd333:	mov    %bp,0x2(%r11)
    300dd338:	movslq (%rbx),%rcx
    300dd33b:	jne    300dd3e3 <fw::CallArguments::Bind(bool) const+0xaf3>
    300dd341:	cmp    $0x4f,%ecx
    300dd344:	jg     300dd3f6 <fw::CallArguments::Bind(bool) const+0xb06>
    300dd34a:	lea    0x2b66a0f(%rip),%rdi        # 32c43d60 <fw::SymLevelState>
    300dd351:	movslq %ecx,%rdx
    300dd354:	testb  $0x1,(%rdi,%rdx,1)
    300dd358:	jne    300dd3f2 <fw::CallArguments::Bind(bool) const+0xb02>
    300dd35e:	shl    $0x10,%r14d
    300dd362:	lea    0x2b68ed7(%rip),%rsi        # 32c46240 <fw::SymBindGenG>
    300dd369:	shl    $0x20,%r13
    300dd36d:	lea    0x2b68d8c(%rip),%r11        # 32c46100 <fw::SymLevelGen>
    300dd374:	or     %ebp,%r14d
    300dd377:	lea    0x2b66d62(%rip),%rdi        # 32c440e0 <fw::SymLevelSteps>
    300dd37e:	or     %r14,%r13
    300dd381:	mov    (%rsi),%r8d
    300dd384:	add    (%r11,%rdx,4),%r8d
    300dd388:	mov    %r13,%rsi
    300dd38b:	shr    $0x10,%rsi
    300dd38f:	xor    %r8d,%esi
    300dd392:	movzbl %sil,%esi
    300dd396:	mov    %rsi,%r9
    300dd399:	shl    $0x5,%r9
    300dd39d:	add    %rdi,%r9
    300dd3a0:	cmp    0x10(%r9),%r8d
    300dd3a4:	je     300dd5f4 <fw::CallArguments::Bind(bool) const+0xd04>
    300dd3aa:	lea    0x2b68d2f(%rip),%rbx        # 32c460e0 <fw::SymBindEvent>
    300dd3b1:	shl    $0x5,%rsi
    300dd3b5:	add    %rdi,%rsi
    300dd3b8:	mov    (%rbx),%r14d
    300dd3bb:	mov    %r13,(%rsi)
    300dd3be:	movq   $0x0,0x8(%rsi)
    300dd3c6:	lea    0x1(%r14),%r9d
    300dd3ca:	mov    %r8d,0x10(%rsi)
    300dd3ce:	mov    %r9d,(%rbx)
    300dd3d1:	mov    %r9d,0x14(%rsi)
    300dd3d5:	movq   $0x0,0x18(%rsi)
    300dd3dd:	mov    %r9d,(%r11,%rdx,4)
    300dd3e1:	jmp    300dd3f6 <fw::CallArguments::Bind(bool) const+0xb06>
    300dd3e3:	cmp    $0x4f,%ecx
    300dd3e6:	jg     300dd3f6 <fw::CallArguments::Bind(bool) const+0xb06>
    300dd3e8:	lea    0x2b66971(%rip),%rdi        # 32c43d60 <fw::SymLevelState>
    300dd3ef:	movslq %ecx,%rdx
    300dd3f2:	movb   $0x1,(%rdi,%rdx,1)
    300dd3f6:	lea    0x2b697cb(%rip),%rbx        # 32c46bc8 <fw::g_Localvarcnt>
    300dd3fd:	lea    0x2b697c0(%rip),%rdx        # 32c46bc4 <fw::g_localpeak>
    300dd404:	add    $0x1,%ebp
    300dd407:	mov    %ebp,(%rbx)
    300dd409:	cmp    (%rdx),%ebp
    300dd40b:	jle    300dd40f <fw::CallArguments::Bind(bool) const+0xb1f>
    300dd40d:	mov    %ebp,(%rdx)
    300dd40f:	test   %rax,%rax
    300dd412:	cmovne 0x8(%rsp),%r10d
    300dd418:	jmp    300dcba4 <fw::CallArguments::Bind(bool) const+0x2b4>
    300dd41d:	lea    0x17051c(%rip),%rdx        # 3024d940 <fw::g_slotrec>
    300dd424:	movslq (%rbx),%rcx
    300dd427:	mov    (%rdx,%rsi,8),%rsi
    300dd42b:	movzbl 0x21(%rsi),%esi
    300dd42f:	cmp    %ecx,%esi
    300dd431:	jl     300dd252 <fw::CallArguments::Bind(bool) const+0x962>
    300dd437:	xor    %eax,%eax
    300dd439:	jmp    300dcba4 <fw::CallArguments::Bind(bool) const+0x2b4>
    300dd43e:	mov    %rax,0x58(%rsp)
    300dd443:	mov    %r10d,0x54(%rsp)
    300dd448:	mov    %r11d,0x50(%rsp)
    300dd44d:	mov    %rcx,0x48(%rsp)
    300dd452:	mov    %rdx,0x40(%rsp)
    300dd457:	call   300ff3f0 <fw::VarLocalChunk(int)>
    300dd45c:	mov    0x58(%rsp),%rax
    300dd461:	mov    0x54(%rsp),%r10d
    300dd466:	mov    0x50(%rsp),%r11d
    300dd46b:	mov    0x48(%rsp),%rcx
    300dd470:	mov    0x40(%rsp),%rdx
    300dd475:	jmp    300dcf3b <fw::CallArguments::Bind(bool) const+0x64b>
    300dd47a:	movzbl 0x19(%rdx),%eax
    300dd47e:	orb    $0x8,0x28(%rsp)
    300dd483:	movb   $0x8,0x38(%rsp)
    300dd488:	mov    (%rdx),%rcx
    300dd48b:	shl    $0x10,%eax
    300dd48e:	mov    %eax,%r11d
    300dd491:	jmp    300dceca <fw::CallArguments::Bind(bool) const+0x5da>
    300dd496:	mov    %r14,%rax
    300dd499:	lea    0x1(%r14),%r12d
    300dd49d:	and    $0x1f,%eax
    300dd4a0:	lea    (%rax,%rax,4),%rax
    300dd4a4:	lea    0x0(,%rax,8),%rsi
    300dd4ac:	lea    0x2b6900d(%rip),%rax        # 32c464c0 <fw::g_LocalSpellings>
    300dd4b3:	add    %rsi,%rax
    300dd4b6:	cmp    %r12d,(%rax)
    300dd4b9:	jne    300dd4d0 <fw::CallArguments::Bind(bool) const+0xbe0>
    300dd4bb:	lea    0x2b68d7e(%rip),%r12        # 32c46240 <fw::SymBindGenG>
    300dd4c2:	mov    (%r12),%r12d
    300dd4c6:	cmp    %r12d,0x4(%rax)
    300dd4ca:	je     300dd650 <fw::CallArguments::Bind(bool) const+0xd60>
    300dd4d0:	mov    %edi,%esi
    300dd4d2:	mov    %r9,%rdi
    300dd4d5:	mov    %rdx,0x30(%rsp)
    300dd4da:	mov    %r10d,0x28(%rsp)
    300dd4df:	mov    %r11,0x20(%rsp)
    300dd4e4:	mov    %ecx,0x1c(%rsp)
    300dd4e8:	mov    %r8b,0x10(%rsp)
    300dd4ed:	call   300fd1c0 <fw::SpellLocalName(unsigned char const*, int)>
    300dd4f2:	mov    0x30(%rsp),%rdx
    300dd4f7:	mov    0x28(%rsp),%r10d
    300dd4fc:	mov    0x20(%rsp),%r11
    300dd501:	mov    0x1c(%rsp),%ecx
    300dd505:	mov    %rax,%r12
    300dd508:	movzbl 0x10(%rsp),%r8d
    300dd50e:	jmp    300dd2a4 <fw::CallArguments::Bind(bool) const+0x9b4>
    300dd513:	add    %eax,%edi
    300dd515:	lea    0x2b68d34(%rip),%rax        # 32c46250 <fw::SymCanonCount>
    300dd51c:	mov    (%rax),%eax
    300dd51e:	jmp    300dd1cf <fw::CallArguments::Bind(bool) const+0x8df>
    300dd523:	lea    0x8(%r9,%rax,1),%rdx
    300dd528:	lea    0x170411(%rip),%rax        # 3024d940 <fw::g_slotrec>
    300dd52f:	jmp    300dcf13 <fw::CallArguments::Bind(bool) const+0x623>
    300dd534:	test   %rdi,%rdi
    300dd537:	jne    3002ae8c <fw::CallArguments::Bind(bool) const [clone .cold]>
    300dd53d:	cmp    $0x1,%rdx
    300dd541:	je     300dd615 <fw::CallArguments::Bind(bool) const+0xd25>
    300dd547:	mov    %rax,%rcx
    300dd54a:	lea    0x2b68d0f(%rip),%rax        # 32c46260 <fw::SymBindings>
    300dd551:	movb   $0x0,0x38(%rsp)
    300dd556:	xor    %r11d,%r11d
    300dd559:	mov    (%rax),%rdi
    300dd55c:	jmp    300dceca <fw::CallArguments::Bind(bool) const+0x5da>
    300dd561:	lea    0x2b69668(%rip),%rax        # 32c46bd0 <fw::g_LocalIndex>
    300dd568:	movslq (%rax),%rcx
    300dd56b:	xor    %eax,%eax
    300dd56d:	jmp    300dcbac <fw::CallArguments::Bind(bool) const+0x2bc>
    300dd572:	mov    %r10d,0x1c(%rsp)
    300dd577:	mov    %r9,0x10(%rsp)
    300dd57c:	call   300fa480 <fw::SymCanonNew(int)>
    300dd581:	mov    0x10(%rsp),%r9
    300dd586:	mov    0x1c(%rsp),%r10d
    300dd58b:	test   %eax,%eax
    300dd58d:	js     300dcb20 <fw::CallArguments::Bind(bool) const+0x230>
    300dd593:	jmp    300dd200 <fw::CallArguments::Bind(bool) const+0x910>
    300dd598:	lea    0x1703a1(%rip),%rdx        # 3024d940 <fw::g_slotrec>
    300dd59f:	lea    -0x1(%r10),%esi
    300dd5a3:	movslq %esi,%rsi
    300dd5a6:	mov    (%rdx,%rsi,8),%rdx
    300dd5aa:	movzbl 0x21(%rdx),%edx
    300dd5ae:	cmp    %edx,%ecx
    300dd5b0:	setge  %bpl
    300dd5b4:	jmp    300dce26 <fw::CallArguments::Bind(bool) const+0x536>
    300dd5b9:	mov    %rdx,0x30(%rsp)
    300dd5be:	mov    %r10d,0x28(%rsp)
    300dd5c3:	mov    %r11,0x20(%rsp)
    300dd5c8:	mov    %ecx,0x1c(%rsp)
    300dd5cc:	mov    %r8b,0x10(%rsp)
    300dd5d1:	call   300ff3f0 <fw::VarLocalChunk(int)>
    300dd5d6:	mov    0x30(%rsp),%rdx
    300dd5db:	mov    0x28(%rsp),%r10d
    300dd5e0:	mov    0x20(%rsp),%r11
    300dd5e5:	mov    0x1c(%rsp),%ecx
    300dd5e9:	movzbl 0x10(%rsp),%r8d
    300dd5ef:	.byte 0xe9
